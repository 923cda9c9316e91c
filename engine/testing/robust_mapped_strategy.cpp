// A strategy over an exactly sized, mapped heap image (see
// robust_mapped_strategy.h).

#include "testing/robust_mapped_strategy.h"

#include <algorithm>
#include <cstring>

// Grows from an empty state to a block of exactly the image's size, copies the bytes in, then
// publishes that block as the mapped region; an empty image still gets a block of 0 bytes from
// grow.
RobustMappedStrategy::RobustMappedStrategy(const std::vector<uint8_t>& bytes)
    : size_(0), readBeforeStart_(false) {
  grow(int(bytes.size()));
  if (!bytes.empty()) std::memcpy(block_.get(), bytes.data(), bytes.size());
  remap();
}

int RobustMappedStrategy::dataRead(int pos, void* buf, int len) {
  // The sum is taken in 64 bits so that a negative pos or a large baseOffset cannot wrap: with
  // baseOffset 0 and pos -4, start is -4, the read fails, and readBeforeStart() reports it from
  // then on.
  const int64_t start = int64_t(baseOffset) + pos;
  if (start < 0 || len < 0) {
    readBeforeStart_ = readBeforeStart_ || start < 0;
    ++failure;
    return -1;
  }
  // A read is clamped at the image's end: with size_ 100, start 96 and len 10, it copies 4 bytes;
  // with start 120, the negative remainder clamps to 0.
  const int64_t n = std::max<int64_t>(0, std::min<int64_t>(len, size_ - start));
  if (n > 0) std::memcpy(buf, block_.get() + start, size_t(n));
  return int(n);
}

void RobustMappedStrategy::dataWrite(int pos, const void* buf, int len) {
  const int64_t start = int64_t(baseOffset) + pos;
  // A write failing any check copies nothing and only counts a failure; the INT32_MAX bound keeps
  // the new size within size_'s int.
  if (start < 0 || len < 0 || start + len > INT32_MAX ||
      (sizeLimit >= 0 && start + len > sizeLimit)) {
    ++failure;
    return;
  }
  // The mapped region still points at the old block, which grow keeps in retired_ until the next
  // remap.
  if (start + len > size_) grow(int(start + len));
  if (len > 0) std::memcpy(block_.get() + start, buf, size_t(len));
}

void RobustMappedStrategy::dataCommit(int limit) {
  // As for a file: a flush alone (limit 0) keeps the current mapping.
  if (limit > 0) remap();
}

void RobustMappedStrategy::resetFileMapping() { remap(); }

std::vector<uint8_t> RobustMappedStrategy::bytes() const {
  return std::vector<uint8_t>(block_.get(), block_.get() + size_);
}

void RobustMappedStrategy::grow(int newSize) {
  // new[] of 0 bytes still gives a block ASan guards.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(newSize)]());
  if (size_ > 0) std::memcpy(block.get(), block_.get(), size_t(size_));
  if (block_) retired_.push_back(std::move(block_));
  block_ = std::move(block);
  size_ = newSize;
}

void RobustMappedStrategy::remap() {
  // Publishes the current block first; only then are the retired blocks freed, since the new
  // mapping no longer refers to them.
  setMappedRegion(block_.get(), size_);
  retired_.clear();
}
