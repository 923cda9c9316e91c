// c4_FileLock: the advisory lock a storage holds on its file while it is
// open, so that two storages never write one datafile at once and no
// reader sees a commit half done.
//
// A storage opened for writing holds an exclusive lock, a read-only one a
// shared lock. The locks are flock(2) locks: they belong to the open file
// description, so
//   - another descriptor the process opens and closes on the same file
//     (a Tcl `open`, `file copy`, the end scan of `dv::file end`) leaves
//     them in place, where a POSIX record lock (fcntl) would be released
//     by the first close of any descriptor on the file;
//   - two descriptors of one process conflict as two processes do;
//   - the kernel releases them when the process ends, also when it is
//     killed; descriptors are close-on-exec, so a child started with exec
//     holds none.
// A lock is asked for without blocking; a caller may give a time to keep
// retrying while another process holds the file.
//
// Within one process the locks taken here are also listed by device and
// inode, so that a conflict with a storage of the same process is told
// apart from one with another process (and never waited for: it would
// only end when this process closed the other storage).
//
// A file system that offers no flock locks (flock fails with anything but
// "would block") is used unlocked; the in-process list still applies.

#ifndef DORVANE_PERSIST_IO_FILE_LOCK_H_
#define DORVANE_PERSIST_IO_FILE_LOCK_H_

#include <sys/types.h>

class c4_FileLock {
 public:
  enum Status {
    kHeld,           // the lock is held (or the file system has none)
    kHeldHere,       // a storage of this process holds a conflicting lock
    kHeldElsewhere,  // another process holds a conflicting lock
    kNotOpen,        // the descriptor is not an open file
  };

  c4_FileLock() = default;
  ~c4_FileLock() { release(); }
  c4_FileLock(const c4_FileLock&) = delete;
  c4_FileLock& operator=(const c4_FileLock&) = delete;

  // Locks the file open on fd, exclusively when writing, releasing any
  // lock held before. While another process holds a conflicting lock the
  // request is repeated for up to waitMs milliseconds (0: not at all).
  Status acquire(int fd, bool exclusive, int waitMs = 0);
  // Gives the lock up (before its descriptor is closed); nothing when
  // none is held.
  void release();

  bool held() const { return held_; }

 private:
  // flock on fd, retried for waitMs while it would block.
  static Status lockFile(int fd, bool exclusive, int waitMs);

  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool exclusive_ = false;
  bool held_ = false;
};

#endif  // DORVANE_PERSIST_IO_FILE_LOCK_H_
