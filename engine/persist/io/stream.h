// c4_Stream: a sequential source or sink of bytes, through which a whole
// datafile is saved or loaded.

#ifndef DORVANE_PERSIST_IO_STREAM_H_
#define DORVANE_PERSIST_IO_STREAM_H_

class c4_Stream {
 public:
  virtual ~c4_Stream() {}

  // Delivers up to len bytes into buf; returns how many (0 at the end).
  virtual int read(void* buf, int len) = 0;
  // True when all len bytes were accepted.
  virtual bool write(const void* buf, int len) = 0;
};

#endif  // DORVANE_PERSIST_IO_STREAM_H_
