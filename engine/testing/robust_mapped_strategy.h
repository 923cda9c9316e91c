// RobustMappedStrategy: a test strategy that presents a datafile image as
// a read-only mapping of exactly its bytes, in a heap block of exactly
// that size, so that a reader that strays outside the image is caught by
// the address sanitizer instead of reading neighbouring memory. Transfers
// behave like those of a file: reads before the start fail (and are
// recorded), reads at the end come up short, writes grow the image.
//
// A write that grows the image moves it to a new block; the old block is
// kept until the mapping is refreshed (dataCommit with a positive limit,
// resetFileMapping), as an old mapping of a file stays readable until it
// is replaced.

#ifndef DORVANE_TESTING_ROBUST_MAPPED_STRATEGY_H_
#define DORVANE_TESTING_ROBUST_MAPPED_STRATEGY_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/strategy.h"

class RobustMappedStrategy : public c4_Strategy {
 public:
  explicit RobustMappedStrategy(const std::vector<uint8_t>& bytes);

  bool isValid() const override { return true; }
  int dataRead(int pos, void* buf, int len) override;
  void dataWrite(int pos, const void* buf, int len) override;
  void dataCommit(int limit) override;
  void resetFileMapping() override;
  int fileSize() override { return size_; }

  // When >= 0: a write that would take the image beyond this many bytes
  // fails, as on a full disk.
  int64_t sizeLimit = -1;

  // The image's current bytes.
  std::vector<uint8_t> bytes() const;
  // Some read asked for bytes before the start of the image.
  bool readBeforeStart() const { return readBeforeStart_; }

 private:
  // Moves the image into a block of newSize bytes (zero-filled beyond the
  // old end), keeping the old block alive until the next remap.
  void grow(int newSize);
  void remap();

  std::unique_ptr<uint8_t[]> block_;
  int size_;
  std::vector<std::unique_ptr<uint8_t[]>> retired_;
  bool readBeforeStart_;
};

#endif  // DORVANE_TESTING_ROBUST_MAPPED_STRATEGY_H_
