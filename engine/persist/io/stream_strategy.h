// c4_StreamStrategy: a datafile image in a fixed memory buffer, or passing
// through a sequential c4_Stream.
//
// Buffer mode: the strategy owns a zero-filled buffer of a fixed size,
// which it presents as its mapping (mapStart, dataSize), so that a datafile
// written into it is then read in place. Transfers address the buffer at
// baseOffset + pos; bytes outside the buffer are not transferred (writes
// drop them silently, reads come up short).
//
// Stream mode: positions are ignored and bytes pass through the stream in
// call order; a caller writes in ascending, contiguous order.
//
// In both modes `position` is the absolute position after the last
// transfer, advanced by the full length of every write, and fileSize()
// reports it.

#ifndef DORVANE_PERSIST_IO_STREAM_STRATEGY_H_
#define DORVANE_PERSIST_IO_STREAM_STRATEGY_H_

#include <cstdint>

#include "core/strategy.h"

class c4_Stream;

class c4_StreamStrategy : public c4_Strategy {
 public:
  // Buffer mode with a buffer of size bytes (none for size <= 0).
  explicit c4_StreamStrategy(int size);
  // Stream mode on stream (or none); the stream stays the caller's.
  explicit c4_StreamStrategy(c4_Stream* stream);
  ~c4_StreamStrategy() override;

  // False only when a buffer could not be allocated.
  bool isValid() const override;
  int dataRead(int pos, void* buf, int len) override;
  void dataWrite(int pos, const void* buf, int len) override;
  int fileSize() override;

  int bufferSize() const { return bufferSize_; }

 private:
  // The part of [start, start + len) (absolute) inside the buffer, as an
  // offset and a count; the count is 0 when nothing overlaps.
  void clipToBuffer(int64_t start, int len, int64_t* from, int* count) const;

  c4_Stream* stream_;
  uint8_t* buffer_;
  int bufferSize_;
  int64_t position_;
  bool bufferMode_;
  bool allocationFailed_;
};

#endif  // DORVANE_PERSIST_IO_STREAM_STRATEGY_H_
