// A datafile image in a memory buffer or passing through a stream (see
// stream_strategy.h).

#include "persist/io/stream_strategy.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/stream.h"

c4_StreamStrategy::c4_StreamStrategy(int size)
    : stream_(nullptr),
      buffer_(nullptr),
      bufferSize_(0),
      position_(0),
      bufferMode_(true),
      allocationFailed_(false) {
  // A non-positive size leaves no buffer and no mapping, yet isValid stays true; every buffer-mode
  // transfer then clips to nothing.
  if (size <= 0) return;
  // calloc: pages of a large buffer cost nothing until they are written.
  buffer_ = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
  // A failed allocation leaves bufferSize_ at 0, so transfers clip to nothing, and isValid reports
  // false.
  allocationFailed_ = buffer_ == nullptr;
  if (buffer_ == nullptr) return;
  bufferSize_ = size;
  setMappedRegion(buffer_, size);
}

c4_StreamStrategy::c4_StreamStrategy(c4_Stream* stream)
    : stream_(stream),
      buffer_(nullptr),
      bufferSize_(0),
      position_(0),
      bufferMode_(false),
      allocationFailed_(false) {}

c4_StreamStrategy::~c4_StreamStrategy() {
  // The mapping is cleared before the buffer it points into is freed; stream_ is never deleted
  // here.
  setMappedRegion(nullptr, 0);
  std::free(buffer_);
}

bool c4_StreamStrategy::isValid() const { return !allocationFailed_; }

int c4_StreamStrategy::dataRead(int pos, void* buf, int len) {
  if (len < 0) return -1;
  if (!bufferMode_) {
    const int n = stream_ != nullptr ? stream_->read(buf, len) : 0;
    if (n < 0) return -1;
    position_ += n;
    return n;
  }
  // Summed in 64 bits so that a large baseOffset plus pos cannot overflow int.
  const int64_t start = int64_t(baseOffset) + pos;
  // The position is set before a negative start is rejected; fileSize clamps it to 0.
  position_ = start;
  if (start < 0) return -1;
  int64_t from = 0;
  int count = 0;
  clipToBuffer(start, len, &from, &count);
  if (count > 0) std::memcpy(buf, buffer_ + from, size_t(count));
  position_ += count;
  return count;
}

void c4_StreamStrategy::dataWrite(int pos, const void* buf, int len) {
  if (len < 0) {
    ++failure;
    return;
  }
  if (!bufferMode_) {
    // A refused write counts one failure but still advances the position by the full len.
    if (stream_ != nullptr && !stream_->write(buf, len)) ++failure;
    position_ += len;
    return;
  }
  const int64_t start = int64_t(baseOffset) + pos;
  int64_t from = 0;
  int count = 0;
  clipToBuffer(start, len, &from, &count);
  if (count > 0) {
    // The source offset from - start skips the bytes before the buffer: start -2 gives from 0, so
    // copying begins at buf + 2.
    std::memcpy(buffer_ + from,
                static_cast<const uint8_t*>(buf) + (from - start),
                size_t(count));
  }
  position_ = start + len;
}

int c4_StreamStrategy::fileSize() {
  // Clamped to [0, INT_MAX]: a position of -1 reports 0, and 3000000000 reports INT_MAX.
  return int(std::min<int64_t>(std::max<int64_t>(position_, 0), INT_MAX));
}

void c4_StreamStrategy::clipToBuffer(int64_t start, int len, int64_t* from,
                                     int* count) const {
  const int64_t low = std::max<int64_t>(start, 0);
  // Example: start 8, len 12 and bufferSize_ 16 give low 8, high 16 and count 8.
  const int64_t high = std::min<int64_t>(start + len, bufferSize_);
  *from = low;
  *count = high > low ? int(high - low) : 0;
}
