// c4_LegacyStream: the structure stream of a legacy datafile, read
// forwards from its start: numbers in the variable-length encoding and the
// bytes of the root description, taken from the datafile through a small
// buffer.
//
// The stream is untrusted: it never reads beyond the datafile's length,
// and once it runs dry or meets a damaged number it stays failed and every
// later number is 0, so loops driven by counts from the stream end.

#ifndef DORVANE_PERSIST_RECORDS_LEGACY_STREAM_H_
#define DORVANE_PERSIST_RECORDS_LEGACY_STREAM_H_

#include <cstdint>

class c4_Strategy;

class c4_LegacyStream {
 public:
  static constexpr int kBufferSize = 512;

  // The stream starts at position start of the datafile (relative to its
  // header) and ends at limit.
  c4_LegacyStream(c4_Strategy& strategy, int32_t start, int32_t limit);

  // The next number; 0 once failed.
  int32_t fetchValue();
  // Copies up to len of the next bytes into buf and returns how many; a
  // short count fails the stream.
  int read(uint8_t* buf, int len);

  bool failed() const { return failed_; }
  // The datafile length the stream was given.
  int32_t limit() const { return limit_; }

 private:
  // Moves the unread bytes to the front and reads more after them; false
  // when nothing more can be read.
  bool refill();
  // Reads at the stream position straight from the datafile.
  int readDirect(uint8_t* buf, int len);

  c4_Strategy& strategy_;
  int32_t next_;  // datafile position of the byte after the buffered ones
  int32_t limit_;
  uint8_t buffer_[kBufferSize];
  int cursor_;  // next unread byte in buffer_
  int end_;     // end of the buffered bytes
  bool failed_;
};

#endif  // DORVANE_PERSIST_RECORDS_LEGACY_STREAM_H_
