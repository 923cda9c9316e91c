// c4_FileStrategy: a datafile in a stdio file, read through a read-only
// shared memory mapping of the whole file when one can be made.
//
// All transfers seek to baseOffset + pos and use fread/fwrite; the mapping
// is never written through. A write that starts where the previous one
// ended skips the seek, so that a commit's column after column is one
// stream of writes, gathered in a buffer of kWriteBuffer bytes (files this
// strategy opens) instead of one system call or more per 4 KiB piece. The
// mapping covers the whole file (so that a datafile attached to another file is
// mapped together with its host); it is made when a file is opened or supplied,
// and renewed by resetFileMapping and by every dataCommit with a positive
// limit, so that it covers the file as it has grown. Before the mapping is
// renewed, whoever holds addresses into it must drop them.
//
// The strategy remembers the file's size from its last query and keeps it
// up to date with its own writes (knownFileSize), so that checks made for
// every column of a datafile being loaded cost no system call each. Any
// failed write, seek, flush or sync makes it forget the size (a failed
// write may have stored part of its bytes); fileSize() always asks the
// file.
//
// A failed write or flush must not leave a torn record at the end of the
// file, where readers look for the datafile's end records (a full disk
// stores part of a record that extends the file). The strategy therefore
// remembers the file's settled size (when the file was opened or a flush
// last succeeded) and, when a write or flush fails, drops what is still
// buffered and cuts the file back to that size: what lies beyond was
// appended by the commit that failed, which a later commit writes again.
//
// A file opened by dataOpen is locked while it is open (file_lock.h):
// exclusively in the writing modes, shared when read-only. An open that
// meets a conflicting lock leaves no file open and says why (openResult).
// A file given by the caller is not locked here.
//
// A file shortened by another program while mapped would make the mapped
// bytes past its new end fault (SIGBUS) when read. Every size query
// (fileSize: at open, at the start of each commit, at rollback) compares
// the file with the mapping and puts zero pages in place of what lies past
// the end, so that from then on such reads see zeros; the storage refuses
// to commit into a file shorter than its datafile (persist.h). A read
// between the shortening and the next size query still faults: locks keep
// cooperating processes from shortening a datafile, but not other
// programs.
//
// Descriptors opened here are marked close-on-exec.

#ifndef DORVANE_PERSIST_IO_FILE_STRATEGY_H_
#define DORVANE_PERSIST_IO_FILE_STRATEGY_H_

#include <sys/types.h>

#include <cstdio>
#include <memory>

#include "core/strategy.h"
#include "persist/io/file_lock.h"
#include "persist/open_mode.h"

class c4_FileStrategy : public c4_Strategy {
 public:
  static constexpr int kWriteBuffer = 1 << 16;

  // Wraps an already open file, or none; the file stays the caller's.
  explicit c4_FileStrategy(FILE* file = nullptr);
  ~c4_FileStrategy() override;

  bool isValid() const override;
  // -1 when the seek fails (or no file is open), else the count read.
  int dataRead(int pos, void* buf, int len) override;
  // A failed seek or short write sets `failure` from the file. While
  // `failure` is set (until a commit clears it), writes are dropped, so
  // that nothing of a commit that already failed reaches the file. While
  // `lostReads` is not 0, every write fails.
  void dataWrite(int pos, const void* buf, int len) override;
  // Flushes; then, when limit > 0 and the flush succeeded, remaps.
  void dataCommit(int limit) override;
  // fdatasync of the file's descriptor; nothing when no file is open.
  void dataSync() override;
  void resetFileMapping() override;
  // Size of the whole file; -1 and `failure` set on error (also for files
  // of 2 GiB or more, which positions cannot address).
  int fileSize() override;
  int knownFileSize() override;
  int strategyFlag() override;
  // Drops what is still buffered and cuts the file to size bytes when it
  // is longer, also below the mapping (whose pages past the new end read
  // as zeros).
  void dataShorten(int size) override;
  // `failure` when it holds an error code from the file, else 0.
  int systemError() const override;

  // How the last dataOpen went.
  enum OpenResult {
    kOpened,           // a file is open and locked
    kOpenFailed,       // no file could be opened or created (openError)
    kLockedHere,       // a storage of this process holds a conflicting lock
    kLockedElsewhere,  // another process holds a conflicting lock
  };

  // Opens path for reading and writing when the mode writes, else read-only,
  // and
  // locks it (see setLocking). When no file exists and the mode writes, creates
  // an empty one instead and returns false (isValid tells whether a file
  // is open); a missing file opened read-only leaves the strategy invalid. True
  // when an existing file was opened.
  virtual bool dataOpen(const char* path, c4_OpenMode mode);
  // Whether dataOpen locks the file, and for how many milliseconds it
  // keeps asking while another process holds a conflicting lock (0: it
  // fails at once). Locking without waiting is the default.
  void setLocking(bool lock, int waitMs = 0);
  OpenResult openResult() const { return openResult_; }
  // The error code behind kOpenFailed (errno of the open) or
  // kLockedElsewhere (EWOULDBLOCK); 0 otherwise.
  int openError() const { return openError_; }

  // The file all transfers use, or null.
  FILE* file() const { return file_; }

 protected:
  // A write or flush failed with code (0: unknown): records the failure,
  // drops the bytes still buffered and cuts off what was appended after
  // the settled size (never below the mapping).
  void writeFailed(int code);

 private:
  // Closes the file this strategy opened, if any, with its mapping and
  // its lock.
  void closeOwned();
  // Opens path, creating it when missing and create is true; null (errno
  // set) on failure.
  static FILE* openPath(const char* path, bool write, bool create);
  // Takes the lock for the newly adopted file; false (the file closed,
  // openResult_ set) when it is held in a conflicting way.
  bool lockAdopted(bool exclusive);
  // The file is size bytes long now: pages of the mapping past that read
  // as zeros from here on.
  void guardMapping(off_t size);
  // Takes a newly opened file as the owned file.
  void adopt(FILE* opened);
  // Moves the file position to the base-relative pos; a failed seek (which
  // may have failed to flush buffered writes) counts as a failed write.
  bool seekTo(int pos);
  // As seekTo, skipped when the last write ended at pos.
  bool seekToWrite(int pos);
  // Records the file's error in `failure` (never 0).
  void recordFileError();
  // The file holds nothing of an unfinished commit: remember its size.
  void settle();
  void unmap();
  // Keeps knownSize_ past the end of a successful write.
  void noteWritten(int pos, int len);

  FILE* file_;   // the file all transfers use, or null
  FILE* owned_;  // the file this strategy opened and must close, or null
  void* map_;    // the whole-file mapping, or null
  size_t mapBytes_;
  // The file's size as of the last query plus this strategy's writes since,
  // or -1 when not known.
  int knownSize_;
  // The file's size when it was opened or last flushed successfully, or -1.
  int settledSize_;
  // Where the last write left the file position (absolute), or -1 once
  // anything else may have moved it.
  int64_t writeEnd_;
  // The stdio buffer of the owned file (kWriteBuffer bytes), allocated on
  // first open; it outlives every file it serves.
  std::unique_ptr<char[]> buffer_;
  c4_FileLock lock_;
  bool locking_;
  int lockWaitMs_;
  OpenResult openResult_;
  int openError_;
};

#endif  // DORVANE_PERSIST_IO_FILE_STRATEGY_H_
