// The fuzz input that holds two images, a main datafile and the datafile
// of the storage that keeps its commit-aside log:
//
//   "ASIDE" | length of the main image (4 bytes, big-endian) | main | log
//
// and a sample of such an input, built by committing changes of a sample
// storage aside, for the fuzzer's seeds and the tests.

#ifndef DORVANE_TESTING_ROBUST_ASIDE_INPUT_H_
#define DORVANE_TESTING_ROBUST_ASIDE_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

struct RobustAsideInput {
  std::vector<uint8_t> main;
  std::vector<uint8_t> log;

  // The input's bytes.
  std::vector<uint8_t> compose() const;
  // Splits data when it is an aside input (the mark, then a length that
  // fits); false for any other input.
  bool split(const uint8_t* data, size_t size);
  // A sample storage committed into main, then changed twice, each time
  // committed aside into the log.
  static RobustAsideInput sample();
};

#endif  // DORVANE_TESTING_ROBUST_ASIDE_INPUT_H_
