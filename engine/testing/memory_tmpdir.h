// MemoryTmpdir: while it exists, scratch files go to a file system in
// memory (/dev/shm, when writable), for tests that rewrite and sync their
// files hundreds of times. The previous TMPDIR comes back at destruction.

#ifndef DORVANE_TESTING_MEMORY_TMPDIR_H_
#define DORVANE_TESTING_MEMORY_TMPDIR_H_

#include <string>

class MemoryTmpdir {
 public:
  MemoryTmpdir();
  ~MemoryTmpdir();

  MemoryTmpdir(const MemoryTmpdir&) = delete;
  MemoryTmpdir& operator=(const MemoryTmpdir&) = delete;

 private:
  bool hadTmpdir_;
  std::string tmpdir_;
};

#endif  // DORVANE_TESTING_MEMORY_TMPDIR_H_
