// A datafile in a stdio file with a read-only whole-file mapping (see
// file_strategy.h).

#include "persist/io/file_strategy.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

// Keeps the descriptor's other flags and adds FD_CLOEXEC; when F_GETFD fails, the flags are left
// as they are.
void markCloseOnExec(FILE* file) {
  const int fd = fileno(file);
  const int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace

// A file given here never becomes owned_, so closeOwned neither closes it nor takes a lock for it.
// openResult_ still reads kOpened for any non-null file.
c4_FileStrategy::c4_FileStrategy(FILE* file)
    : file_(file),
      owned_(nullptr),
      map_(nullptr),
      mapBytes_(0),
      knownSize_(-1),
      settledSize_(-1),
      writeEnd_(-1),
      locking_(true),
      lockWaitMs_(0),
      openResult_(file != nullptr ? kOpened : kOpenFailed),
      openError_(0) {
  // The size query inside resetFileMapping leaves knownSize_ set, so the settle() below reuses it
  // without asking the file again.
  c4_FileStrategy::resetFileMapping();
  settle();
}

c4_FileStrategy::~c4_FileStrategy() { closeOwned(); }

bool c4_FileStrategy::isValid() const { return file_ != nullptr; }

int c4_FileStrategy::dataRead(int pos, void* buf, int len) {
  // fread moves the file position, so the next write must seek even if it continues the last one.
  writeEnd_ = -1;
  if (len < 0 || !seekTo(pos)) return -1;
  return int(std::fread(buf, 1, size_t(len), file_));
}

void c4_FileStrategy::dataWrite(int pos, const void* buf, int len) {
  if (failure != 0) return;  // no piece of a write series that failed
  if (lostReads != 0) {
    failure = EIO;  // what is written may hold zeros for unread bytes
    return;
  }
  // Cleared so that a short write that sets no errno is recorded as -1 by writeFailed, not as some
  // older code.
  errno = 0;
  if (len < 0 || !seekToWrite(pos)) {
    if (failure == 0) failure = -1;
    return;
  }
  if (std::fwrite(buf, 1, size_t(len), file_) != size_t(len)) {
    writeFailed(errno);
    return;
  }
  // Absolute end, e.g. baseOffset 100, pos 60, len 4 gives 164; a next write at pos 64 then skips
  // its seek.
  writeEnd_ = int64_t(baseOffset) + pos + len;
  noteWritten(pos, len);
}

// A successful flush settles the file at its new size, the point a later failed write cuts back
// to.
void c4_FileStrategy::dataCommit(int limit) {
  writeEnd_ = -1;
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fflush(file_) != 0) {
    writeFailed(errno);
    return;
  }
  settle();
  if (limit > 0) resetFileMapping();
}

void c4_FileStrategy::dataSync() {
  if (file_ == nullptr) return;
  errno = 0;
  if (fdatasync(fileno(file_)) != 0) recordFileError();
}

void c4_FileStrategy::resetFileMapping() {
  unmap();
  if (file_ == nullptr) return;
  const int size = fileSize();
  // An empty or unreadable file gets no mapping; reads then go through fread.
  if (size <= 0) return;
  void* map =
      mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fileno(file_), 0);
  if (map == MAP_FAILED) return;
  map_ = map;
  mapBytes_ = size_t(size);
  setMappedRegion(static_cast<const uint8_t*>(map), size);
}

int c4_FileStrategy::fileSize() {
  // Both are dropped first because seeking to the end moves the position and may flush writes that
  // then fail.
  knownSize_ = -1;
  writeEnd_ = -1;
  if (file_ == nullptr) return -1;
  errno = 0;
  // Seeking flushes buffered writes: a failure may be theirs.
  if (fseeko(file_, 0, SEEK_END) != 0) {
    writeFailed(errno);
    return -1;
  }
  const off_t size = ftello(file_);
  // Compared with the mapping on every query, before the range check, so pages past a shortened
  // end read as zeros.
  if (size >= 0) guardMapping(size);
  if (size < 0 || size > INT_MAX) {
    // A file of 3 GiB, for example, leaves -1 and EFBIG.
    failure = size < 0 ? (errno != 0 ? errno : -1) : EFBIG;
    return -1;
  }
  knownSize_ = int(size);
  return knownSize_;
}

int c4_FileStrategy::knownFileSize() {
  return knownSize_ >= 0 ? knownSize_ : fileSize();
}

int c4_FileStrategy::strategyFlag() { return 0; }

bool c4_FileStrategy::dataOpen(const char* path, c4_OpenMode mode) {
  closeOwned();
  openResult_ = kOpenFailed;
  openError_ = 0;
  const bool write = c4_IsWritable(mode);
  FILE* opened = openPath(path, write, false);
  const bool existed = opened != nullptr;
  // The create attempt runs only for a writable mode whose first open failed with ENOENT; any
  // other error is reported as it is.
  if (!existed && write && errno == ENOENT) opened = openPath(path, true, true);
  if (opened == nullptr) {
    openError_ = errno;
    return false;
  }
  adopt(opened);
  if (!lockAdopted(write)) return false;
  openResult_ = kOpened;
  // A newly created file stays unmapped and makes this return false, though isValid is true.
  if (existed) resetFileMapping();
  return existed;
}

void c4_FileStrategy::setLocking(bool lock, int waitMs) {
  locking_ = lock;
  lockWaitMs_ = waitMs > 0 ? waitMs : 0;
}

// A missing file is created without truncating one that appeared since
// the first attempt; a directory opens for reading but never holds a
// datafile.
FILE* c4_FileStrategy::openPath(const char* path, bool write, bool create) {
  // O_CREAT without O_TRUNC, so a file that appeared since the first attempt is opened as found.
  const int flags =
      (write ? O_RDWR : O_RDONLY) | (create ? O_CREAT : 0) | O_CLOEXEC;
  const int fd = open(path, flags, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return nullptr;
  }
  FILE* file = fdopen(fd, write ? "r+b" : "rb");
  if (file == nullptr) {
    const int code = errno;
    close(fd);
    errno = code;
  }
  return file;
}

bool c4_FileStrategy::lockAdopted(bool exclusive) {
  if (!locking_) return true;
  switch (lock_.acquire(fileno(file_), exclusive, lockWaitMs_)) {
    case c4_FileLock::kHeld:
      return true;
    case c4_FileLock::kHeldHere:
      openResult_ = kLockedHere;
      break;
    case c4_FileLock::kHeldElsewhere:
      openResult_ = kLockedElsewhere;
      openError_ = EWOULDBLOCK;
      break;
    // openResult_ stays kOpenFailed, as dataOpen set it.
    case c4_FileLock::kNotOpen:
      openError_ = EBADF;
      break;
  }
  closeOwned();
  return false;
}

void c4_FileStrategy::closeOwned() {
  unmap();
  knownSize_ = -1;
  settledSize_ = -1;
  if (owned_ == nullptr) return;
  // The lock is given up before fclose closes its descriptor.
  lock_.release();
  std::fclose(owned_);
  if (file_ == owned_) file_ = nullptr;
  owned_ = nullptr;
}

void c4_FileStrategy::adopt(FILE* opened) {
  markCloseOnExec(opened);
  // The buffer is kept across reopens; setvbuf comes before any transfer on the new stream.
  if (!buffer_) buffer_ = std::make_unique<char[]>(kWriteBuffer);
  std::setvbuf(opened, buffer_.get(), _IOFBF, kWriteBuffer);
  writeEnd_ = -1;
  file_ = opened;
  owned_ = opened;
  settle();
}

bool c4_FileStrategy::seekToWrite(int pos) {
  if (writeEnd_ >= 0 && int64_t(baseOffset) + pos == writeEnd_) return true;
  return seekTo(pos);
}

bool c4_FileStrategy::seekTo(int pos) {
  const int64_t where = int64_t(baseOffset) + pos;
  if (file_ == nullptr || where < 0) return false;
  errno = 0;
  if (fseeko(file_, off_t(where), SEEK_SET) == 0) return true;
  writeFailed(errno);
  return false;
}

void c4_FileStrategy::settle() {
  // -1 without a file, which keeps writeFailed from cutting anything.
  settledSize_ = file_ != nullptr ? knownFileSize() : -1;
}

void c4_FileStrategy::writeFailed(int code) {
  writeEnd_ = -1;
  failure = code != 0 ? code : -1;
  knownSize_ = -1;
  if (file_ == nullptr) return;
  // Discards unwritten buffered bytes so that no later flush or close writes them.
  __fpurge(file_);
  if (settledSize_ < 0) return;
  const int fd = fileno(file_);
  // Never below the mapping, so mapped pages stay backed by the file. E.g. settled 53, mapped 45,
  // file 58 after a partial write: cut to 53.
  const off_t keep = std::max<off_t>(settledSize_, off_t(mapBytes_));
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_size <= keep) return;
  // On a read-only descriptor nothing was appended and this fails.
  if (ftruncate(fd, keep) != 0) return;
}

void c4_FileStrategy::dataShorten(int size) {
  if (file_ == nullptr || size < 0) return;
  __fpurge(file_);
  knownSize_ = -1;
  const int fd = fileno(file_);
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_size <= size) return;
  if (ftruncate(fd, size) != 0) return;
  guardMapping(size);
  // Lowered so that a later failed write cuts back no further than this size.
  if (settledSize_ > size) settledSize_ = size;
}

int c4_FileStrategy::systemError() const { return failure > 0 ? failure : 0; }

// Mapped pages wholly past the end would fault when read; anonymous zero
// pages take their place (the kernel fills the rest of the page holding
// the end with zeros). The mapping keeps its addresses, so columns that
// point into it stay valid; unmap() removes the replacement with it.
void c4_FileStrategy::guardMapping(off_t size) {
  if (map_ == nullptr || size >= off_t(mapBytes_)) return;
  const off_t page = sysconf(_SC_PAGESIZE);
  // Rounded up so the page holding the end stays file-backed. E.g. page 4096, size 5000, mapBytes
  // 10000: bytes 8192 to 9999 are replaced.
  const off_t from = (size + page - 1) / page * page;
  if (from >= off_t(mapBytes_)) return;
  mmap(static_cast<uint8_t*>(map_) + from, mapBytes_ - size_t(from), PROT_READ,
       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
}

void c4_FileStrategy::recordFileError() {
  // Unlike writeFailed, this leaves the buffer and the file length untouched.
  const int code = errno;
  failure = code != 0 ? code : -1;
  knownSize_ = -1;
}

void c4_FileStrategy::noteWritten(int pos, int len) {
  if (knownSize_ < 0 || len <= 0) return;
  // E.g. knownSize_ 150, baseOffset 100, pos 60, len 4 gives 164; a write ending inside the file
  // leaves it as it is.
  const int64_t end = int64_t(baseOffset) + pos + len;
  if (end > INT_MAX) {
    knownSize_ = -1;  // fileSize() reports such a file as an error
  } else if (end > knownSize_) {
    knownSize_ = int(end);
  }
}

void c4_FileStrategy::unmap() {
  if (map_ == nullptr) return;
  // The region is withdrawn before munmap, so no mapped range refers to released addresses.
  setMappedRegion(nullptr, 0);
  munmap(map_, mapBytes_);
  map_ = nullptr;
  mapBytes_ = 0;
}
