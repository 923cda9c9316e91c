// A stream over bytes in memory (see persist_memory_stream.h).

#include "testing/persist_memory_stream.h"

#include <algorithm>
#include <cstring>

int PersistMemoryStream::read(void* buf, int len) {
  size_t end = bytes.size();
  if (readFailAt >= 0) {
    // Once readPos reaches readFailAt every read fails; until then end is capped there, so
    // readFailAt 5, readPos 3 and len 10 deliver 2 bytes.
    if (int64_t(readPos) >= readFailAt) return -1;
    end = std::min(end, size_t(readFailAt));
  }
  const size_t left = end - std::min(readPos, end);
  // A negative len counts as 0, and chunk bounds every read.
  const size_t n = std::min({left, size_t(std::max(len, 0)), size_t(chunk)});
  if (n > 0) std::memcpy(buf, bytes.data() + readPos, n);
  readPos += n;
  return int(n);
}

bool PersistMemoryStream::write(const void* buf, int len) {
  if (len < 0) return false;
  // The limit is checked before inserting, so a rejected write leaves bytes unchanged.
  if (writeLimit >= 0 && int64_t(bytes.size()) + len > writeLimit) {
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(buf);
  bytes.insert(bytes.end(), p, p + len);
  return true;
}
