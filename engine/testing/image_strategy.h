// ImageStrategy: a test strategy over bytes in memory that behaves like a
// file: reads before the start fail (as a failed seek would), reads at the
// end come up short, writes grow the image with zero-filled gaps. Every
// read is counted and checked, so tests can show that code scanning a
// datafile stays inside it and does a bounded amount of work.

#ifndef DORVANE_TESTING_IMAGE_STRATEGY_H_
#define DORVANE_TESTING_IMAGE_STRATEGY_H_

#include <cstdint>
#include <vector>

#include "core/strategy.h"

class ImageStrategy : public c4_Strategy {
 public:
  explicit ImageStrategy(std::vector<uint8_t> bytes);

  bool isValid() const override { return true; }
  int dataRead(int pos, void* buf, int len) override;
  void dataWrite(int pos, const void* buf, int len) override;
  int fileSize() override { return int(bytes_.size()); }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Number of dataRead calls so far.
  int reads() const { return reads_; }
  // A read asked for bytes before the start of the image.
  bool readBeforeStart() const { return readBeforeStart_; }

 private:
  std::vector<uint8_t> bytes_;
  int reads_;
  bool readBeforeStart_;
};

#endif  // DORVANE_TESTING_IMAGE_STRATEGY_H_
