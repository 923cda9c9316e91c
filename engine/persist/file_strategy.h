// c4_FileStrategy: a datafile in a stdio file, read through a read-only
// shared memory mapping of the whole file when one can be made.
//
// All transfers seek to baseOffset + pos and use fread/fwrite; the mapping
// is never written through. The mapping covers the whole file (so that a
// datafile attached to another file is mapped together with its host); it
// is made when a file is opened or supplied, and renewed by resetFileMapping
// and by every dataCommit with a positive limit, so that it covers the file
// as it has grown. Before the mapping is renewed, whoever holds addresses
// into it must drop them.
//
// Descriptors opened here are marked close-on-exec.

#ifndef DORVANE_PERSIST_FILE_STRATEGY_H_
#define DORVANE_PERSIST_FILE_STRATEGY_H_

#include <cstdio>

#include "persist/strategy.h"

class c4_FileStrategy : public c4_Strategy {
 public:
  // Wraps an already open file, or none; the file stays the caller's.
  explicit c4_FileStrategy(FILE* file = nullptr);
  ~c4_FileStrategy() override;

  bool isValid() const override;
  // -1 when the seek fails (or no file is open), else the count read.
  int dataRead(int pos, void* buf, int len) override;
  // A failed seek or short write sets `failure` from the file.
  void dataWrite(int pos, const void* buf, int len) override;
  // Flushes; then, when limit > 0 and the flush succeeded, remaps.
  void dataCommit(int limit) override;
  void resetFileMapping() override;
  // Size of the whole file; -1 and `failure` set on error (also for files
  // of 2 GiB or more, which positions cannot address).
  int fileSize() override;
  int strategyFlag() override;

  // Opens path for reading and writing when mode > 0, else read-only. When
  // that fails and mode > 0, creates an empty file instead and returns
  // false (isValid tells whether a file is open); a missing file in mode 0
  // leaves the strategy invalid. True when an existing file was opened.
  virtual bool dataOpen(const char* path, int mode);

  // The file all transfers use, or null.
  FILE* file() const { return file_; }

 private:
  // Closes the file this strategy opened, if any, with its mapping.
  void closeOwned();
  // Takes a newly opened file as the owned file.
  void adopt(FILE* opened);
  // Moves the file position to the base-relative pos.
  bool seekTo(int pos);
  // Records the file's error in `failure` (never 0).
  void recordFileError();
  void unmap();

  FILE* file_;   // the file all transfers use, or null
  FILE* owned_;  // the file this strategy opened and must close, or null
  void* map_;    // the whole-file mapping, or null
  size_t mapBytes_;
};

#endif  // DORVANE_PERSIST_FILE_STRATEGY_H_
