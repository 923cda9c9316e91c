// ScratchFile: a uniquely named file in the temporary directory for one
// test, removed when the object goes away.

#ifndef DORVANE_TESTING_SCRATCH_FILE_H_
#define DORVANE_TESTING_SCRATCH_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

class ScratchFile {
 public:
  // Creates an empty file.
  ScratchFile();
  ~ScratchFile();

  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const char* path() const { return path_.c_str(); }

  // Replaces the file's contents.
  void write(const std::vector<uint8_t>& bytes) const;
  // The file's current contents.
  std::vector<uint8_t> read() const;
  // Removes the file (the destructor then has nothing to do).
  void remove() const;

 private:
  std::string path_;
};

#endif  // DORVANE_TESTING_SCRATCH_FILE_H_
