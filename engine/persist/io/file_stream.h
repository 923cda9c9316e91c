// c4_FileStream: a c4_Stream on a stdio file.

#ifndef DORVANE_PERSIST_IO_FILE_STREAM_H_
#define DORVANE_PERSIST_IO_FILE_STREAM_H_

#include <cstdio>

#include "core/stream.h"

class c4_FileStream : public c4_Stream {
 public:
  // Reads and writes file at its current position; closes it at
  // destruction when owned.
  c4_FileStream(FILE* file, bool owned);
  ~c4_FileStream() override;

  c4_FileStream(const c4_FileStream&) = delete;
  c4_FileStream& operator=(const c4_FileStream&) = delete;

  // fread of up to len bytes; 0 for a negative len or no file.
  int read(void* buf, int len) override;
  // fwrite; true when all len bytes were written.
  bool write(const void* buf, int len) override;

 private:
  FILE* file_;
  bool owned_;
};

#endif  // DORVANE_PERSIST_IO_FILE_STREAM_H_
