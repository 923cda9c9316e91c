// TclFuzzSandbox: the only files a Tcl-layer fuzz script can name, in a
// private temporary directory made once per process and removed with the
// sandbox.
//
// File k of a script ("@k") is file(k modulo fileCount()):
//   0, 1  copies of the fixture datafile (rewritten before every run)
//   2     a file that does not exist at the start of a run
//   3     a plain text file
//   4     an empty file
//   5     a file in a directory that does not exist
//   6     the sandbox directory itself
// reset() puts every file back, so that runs do not depend on each other.

#ifndef RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_SANDBOX_H
#define RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_SANDBOX_H

#include <cstdint>
#include <string>
#include <vector>

class TclFuzzSandbox {
 public:
  // Makes the directory; valid() tells whether that worked.
  TclFuzzSandbox();
  // Removes the files and the directory.
  ~TclFuzzSandbox();
  TclFuzzSandbox(const TclFuzzSandbox&) = delete;
  TclFuzzSandbox& operator=(const TclFuzzSandbox&) = delete;

  bool valid() const { return !directory_.empty(); }

  // The bytes files 0 and 1 start each run with (empty until set).
  void setFixture(const std::vector<uint8_t>& bytes) { fixture_ = bytes; }
  // The current bytes of file index (empty when it cannot be read).
  std::vector<uint8_t> read(int index) const;

  // Puts every file back as the list above describes.
  void reset() const;

  int fileCount() const { return static_cast<int>(files_.size()); }
  // The path of file index modulo fileCount().
  const std::string& file(int index) const;
  // A scratch file for the channel each run opens.
  const std::string& channelFile() const { return channelFile_; }

 private:
  enum {
    kFixtureA,
    kFixtureB,
    kAbsent,
    kText,
    kEmpty,
    kNoDirectory,
    kDirectory
  };

  void write(const std::string& path, const std::vector<uint8_t>& bytes) const;

  std::string directory_;
  std::vector<std::string> files_;
  std::string channelFile_;
  std::vector<uint8_t> fixture_;
};

#endif  // RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_SANDBOX_H
