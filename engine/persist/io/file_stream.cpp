// A stream on a stdio file (see file_stream.h).

#include "persist/io/file_stream.h"

c4_FileStream::c4_FileStream(FILE* file, bool owned)
    : file_(file), owned_(owned) {}

c4_FileStream::~c4_FileStream() {
  // Closing also flushes buffered writes; the null check covers a failed fopen passed in as owned.
  if (owned_ && file_ != nullptr) std::fclose(file_);
}

int c4_FileStream::read(void* buf, int len) {
  if (file_ == nullptr || len <= 0) return 0;
  return int(std::fread(buf, 1, size_t(len), file_));
}

bool c4_FileStream::write(const void* buf, int len) {
  if (file_ == nullptr || len < 0) return false;
  // A short fwrite count, as on a file opened only for reading, reports false.
  return std::fwrite(buf, 1, size_t(len), file_) == size_t(len);
}
