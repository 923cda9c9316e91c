// c4_Stream: a sequential source or sink of bytes, through which a whole
// datafile is saved or loaded. An interface of its own, free of the storage
// layer, so that code above it (a scripting binding) can hand the storage
// its own sources and sinks.

#ifndef DORVANE_CORE_STREAM_H_
#define DORVANE_CORE_STREAM_H_

class c4_Stream {
 public:
  virtual ~c4_Stream() {}

  // Delivers up to len bytes into buf; returns how many (0 at the end, or
  // -1 when the source failed; either ends a load).
  virtual int read(void* buf, int len) = 0;
  // True when all len bytes were accepted.
  virtual bool write(const void* buf, int len) = 0;
};

#endif  // DORVANE_CORE_STREAM_H_
