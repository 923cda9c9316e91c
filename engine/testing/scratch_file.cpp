// Temporary files for tests (see scratch_file.h).

#include "testing/scratch_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

ScratchFile::ScratchFile() {
  // Honours TMPDIR when it is set and falls back to /tmp otherwise.
  const char* dir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(dir != nullptr ? dir : "/tmp") + "/dorvane-test-XXXXXX";
  // mkstemp fills in the Xs in place and creates the file; the descriptor is closed at once,
  // because write and read reopen the file by its path.
  const int fd = mkstemp(&pattern[0]);
  if (fd >= 0) close(fd);
  path_ = pattern;
}

ScratchFile::~ScratchFile() { remove(); }

void ScratchFile::write(const std::vector<uint8_t>& bytes) const {
  // "wb" truncates first, so the old contents go; if the open fails, the file stays as it was.
  FILE* file = std::fopen(path_.c_str(), "wb");
  if (file == nullptr) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<uint8_t> ScratchFile::read() const {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path_.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  std::fclose(file);
  return bytes;
}

// Errors from unlink are ignored, so the destructor's second removal after an explicit remove()
// does no harm.
void ScratchFile::remove() const { unlink(path_.c_str()); }
