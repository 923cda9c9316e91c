// The physical floor of a bulk load: one write pass and a sync.

#include "write_floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bench {

bool readReference(const std::string& path, std::vector<char>& bytes,
                   Outcome& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return out.fail("cannot read " + path);
  // Reads the whole file into memory.
  bytes.assign(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
  // An empty file is rejected, so the floor always writes something.
  if (bytes.empty()) return out.fail(path + " is empty");
  return true;
}

bool writeFloor(const std::string& path, const std::vector<char>& bytes,
                Outcome& out) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return out.fail(path + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried. A short write continues from done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return out.fail(path + ": " + std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
  // Sync and close are both attempted before either failure is reported.
  const bool synced = ::fdatasync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) return out.fail(path + ": " + std::strerror(errno));
  // check holds the byte count written.
  out.check = std::to_string(done);
  return true;
}

}  // namespace bench
