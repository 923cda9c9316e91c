// Advisory locks on datafiles and the list of those this process holds
// (see file_lock.h).

#include "persist/io/file_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace {

// A lock taken by some storage of this process.
struct HeldLock {
  dev_t device;
  ino_t inode;
  bool exclusive;
};

std::mutex& heldMutex() {
  static std::mutex mutex;
  return mutex;
}

// Guarded by heldMutex.
std::vector<HeldLock>& heldLocks() {
  static std::vector<HeldLock>* locks = new std::vector<HeldLock>;
  return *locks;
}

bool conflictsHere(dev_t device, ino_t inode, bool exclusive) {
  for (const HeldLock& lock : heldLocks()) {
    if (lock.device == device && lock.inode == inode &&
        (exclusive || lock.exclusive))
      return true;
  }
  return false;
}

void sleepMs(int ms) {
  const struct timespec pause = {ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

c4_FileLock::Status c4_FileLock::acquire(int fd, bool exclusive, int waitMs) {
  release();
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return kNotOpen;
  {
    // Listed before flock is asked, so that a second storage of this
    // process is refused as such even while flock would block.
    std::lock_guard<std::mutex> guard(heldMutex());
    if (conflictsHere(info.st_dev, info.st_ino, exclusive)) return kHeldHere;
    heldLocks().push_back({info.st_dev, info.st_ino, exclusive});
  }
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  exclusive_ = exclusive;
  held_ = true;
  const Status status = lockFile(fd, exclusive, waitMs);
  if (status != kHeld) release();
  return status;
}

c4_FileLock::Status c4_FileLock::lockFile(int fd, bool exclusive, int waitMs) {
  const int how = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  const int kRetryMs = 10;
  int waited = 0;
  for (;;) {
    if (flock(fd, how) == 0) return kHeld;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return kHeld;  // no locks on this file system
    if (waited >= waitMs) return kHeldElsewhere;
    sleepMs(kRetryMs);
    waited += kRetryMs;
  }
}

void c4_FileLock::release() {
  if (!held_) return;
  flock(fd_, LOCK_UN);
  std::lock_guard<std::mutex> guard(heldMutex());
  std::vector<HeldLock>& locks = heldLocks();
  for (auto it = locks.begin(); it != locks.end(); ++it) {
    if (it->device == device_ && it->inode == inode_ &&
        it->exclusive == exclusive_) {
      locks.erase(it);
      break;
    }
  }
  held_ = false;
  fd_ = -1;
}
