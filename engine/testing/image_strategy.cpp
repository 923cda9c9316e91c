// A file-like strategy over bytes in memory, for tests (see
// image_strategy.h).

#include "testing/image_strategy.h"

#include <algorithm>
#include <cstring>

ImageStrategy::ImageStrategy(std::vector<uint8_t> bytes)
    : bytes_(std::move(bytes)), reads_(0), readBeforeStart_(false) {}

int ImageStrategy::dataRead(int pos, void* buf, int len) {
  ++reads_;
  // baseOffset plus pos is summed in 64 bits, so a large offset cannot overflow int.
  const int64_t start = int64_t(baseOffset) + pos;
  if (start < 0 || len < 0) {
    readBeforeStart_ = readBeforeStart_ || start < 0;
    return -1;
  }
  const int64_t size = int64_t(bytes_.size());
  // Reads are clamped to the bytes left: size 100, start 90, len 20 gives 10, and a start past the
  // end gives 0.
  const int64_t n = std::max<int64_t>(0, std::min<int64_t>(len, size - start));
  if (n > 0) std::memcpy(buf, bytes_.data() + start, size_t(n));
  return int(n);
}

void ImageStrategy::dataWrite(int pos, const void* buf, int len) {
  const int64_t start = int64_t(baseOffset) + pos;
  if (start < 0 || len < 0) {
    // A negative start or length counts a failure and writes nothing.
    ++failure;
    return;
  }
  // Writing past the end grows the vector, and resize zero-fills any gap before start.
  if (bytes_.size() < size_t(start + len)) bytes_.resize(size_t(start + len));
  if (len > 0) std::memcpy(bytes_.data() + start, buf, size_t(len));
}
