// Reading the structure stream of a legacy datafile (see legacy_stream.h).

#include "persist/records/legacy_stream.h"

#include <algorithm>
#include <cstring>

#include "core/varint.h"
#include "core/strategy.h"

// A negative start, or one past limit, fails the stream at once, so readDirect is never asked for
// bytes that lie before the datafile or beyond its length.
c4_LegacyStream::c4_LegacyStream(c4_Strategy& strategy, int32_t start,
                                 int32_t limit)
    : strategy_(strategy),
      next_(start),
      limit_(limit),
      cursor_(0),
      end_(0),
      failed_(start < 0 || start > limit) {}

int32_t c4_LegacyStream::fetchValue() {
  // Each refill adds at least one byte; a number takes at most six.
  while (!failed_) {
    int32_t value = 0;
    int used = 0;
    // Decodes only from the unread buffered bytes; kTruncated means the number may go on past
    // them, so the loop refills and decodes again from the same cursor.
    switch (
        c4_Varint::decode(buffer_ + cursor_, end_ - cursor_, &value, &used)) {
      case c4_Varint::kOk:
        cursor_ += used;
        return value;
      case c4_Varint::kInvalid:
        failed_ = true;
        break;
      case c4_Varint::kTruncated:
        if (!refill()) failed_ = true;
        break;
    }
  }
  return 0;
}

int c4_LegacyStream::read(uint8_t* buf, int len) {
  if (failed_ || len <= 0) return 0;
  const int buffered = std::min(len, end_ - cursor_);
  std::memcpy(buf, buffer_ + cursor_, size_t(buffered));
  cursor_ += buffered;
  const int n = buffered + readDirect(buf + buffered, len - buffered);
  if (n < len) failed_ = true;
  return n;
}

bool c4_LegacyStream::refill() {
  const int kept = end_ - cursor_;
  // memmove, because the kept tail and the front of buffer_ can overlap.
  std::memmove(buffer_, buffer_ + cursor_, size_t(kept));
  cursor_ = 0;
  end_ = kept;
  const int n = readDirect(buffer_ + end_, kBufferSize - end_);
  end_ += n;
  return n > 0;
}

int c4_LegacyStream::readDirect(uint8_t* buf, int len) {
  // Worked out in 64 bits and clamped to limit_, so a read never crosses the datafile's length; at
  // or past it nothing is read and 0 comes back.
  const int wanted = int(std::min<int64_t>(len, int64_t(limit_) - next_));
  if (wanted <= 0) return 0;
  const int n = strategy_.dataRead(next_, buf, wanted);
  if (n <= 0) return 0;
  next_ += n;
  return n;
}
