// Scratch files in memory for heavy file tests (see memory_tmpdir.h).

#include "testing/memory_tmpdir.h"

#include <unistd.h>

#include <cstdlib>

MemoryTmpdir::MemoryTmpdir() : hadTmpdir_(false) {
  const char* old = std::getenv("TMPDIR");
  if (old != nullptr) {
    hadTmpdir_ = true;
    tmpdir_ = old;
  }
  if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
}

MemoryTmpdir::~MemoryTmpdir() {
  if (hadTmpdir_) {
    setenv("TMPDIR", tmpdir_.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}
