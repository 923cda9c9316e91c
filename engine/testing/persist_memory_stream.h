// PersistMemoryStream: a c4_Stream over bytes in memory, for tests of
// saving and loading whole datafiles. Reads hand out at most `chunk`
// bytes at a time (so callers must loop); reads can be made to fail once
// a number of bytes has been delivered, and writes once a number of bytes
// has been accepted.

#ifndef DORVANE_TESTING_PERSIST_MEMORY_STREAM_H_
#define DORVANE_TESTING_PERSIST_MEMORY_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream.h"

class PersistMemoryStream : public c4_Stream {
 public:
  explicit PersistMemoryStream(std::vector<uint8_t> bytes = {})
      : bytes(std::move(bytes)) {}

  int read(void* buf, int len) override;
  bool write(const void* buf, int len) override;

  std::vector<uint8_t> bytes;
  size_t readPos = 0;
  int chunk = 1000;
  // When >= 0: a read at or beyond this many bytes fails (returns -1), and
  // reads before it deliver no more than up to it.
  int64_t readFailAt = -1;
  // When >= 0: a write that would take the stream beyond this many bytes
  // fails (accepting none of them).
  int64_t writeLimit = -1;
};

#endif  // DORVANE_TESTING_PERSIST_MEMORY_STREAM_H_
