// The Tcl-layer fuzzer's private directory of files (see
// tcl_fuzz_sandbox.h).

#include "tclbinding/fuzz/tcl_fuzz_sandbox.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Written to file 3 by reset(). The trailing newline is kept but the terminating zero byte is not,
// because reset() subtracts one from sizeof.
const char kTextContents[] = "plain text, not a datafile\n";

}  // namespace

TclFuzzSandbox::TclFuzzSandbox() {
  // An unset or empty TMPDIR falls back to /tmp.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/dv-tcl-fuzz-XXXXXX";
  // mkdtemp fills in the XXXXXX in place. On failure directory_ stays empty, so valid() is false
  // and files_ stays empty.
  if (mkdtemp(&pattern[0]) == nullptr) return;
  directory_ = pattern;
  // In the order of the file numbers (tcl_fuzz_sandbox.h).
  files_ = {directory_ + "/a.dat",
            directory_ + "/b.dat",
            directory_ + "/new.dat",
            directory_ + "/text.txt",
            directory_ + "/empty.dat",
            directory_ + "/missing/x.dat",
            directory_};
  channelFile_ = directory_ + "/channel.dat";
}

TclFuzzSandbox::~TclFuzzSandbox() {
  if (!valid()) return;
  // The loop stops before kDirectory, so the directory entry is never removed as a file. rmdir
  // removes it last, after its files are gone.
  for (int i = 0; i < kDirectory; ++i) std::remove(files_[i].c_str());
  std::remove(channelFile_.c_str());
  rmdir(directory_.c_str());
}

const std::string& TclFuzzSandbox::file(int index) const {
  const int count = fileCount();
  // The double modulo also maps negative indexes: with seven files, -1 gives ((-1 % 7) + 7) % 7 =
  // 6, the directory.
  return files_[((index % count) + count) % count];
}

void TclFuzzSandbox::reset() const {
  write(files_[kFixtureA], fixture_);
  write(files_[kFixtureB], fixture_);
  // File 2 is removed rather than written, so it is absent at the start of each run. Files 5 and 6
  // need no reset.
  std::remove(files_[kAbsent].c_str());
  write(files_[kText],
        std::vector<uint8_t>(kTextContents,
                             kTextContents + sizeof kTextContents - 1));
  write(files_[kEmpty], {});
}

std::vector<uint8_t> TclFuzzSandbox::read(int index) const {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(file(index).c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t buffer[4096];
  size_t n;
  // Reads in 4096-byte chunks until fread returns 0.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

void TclFuzzSandbox::write(const std::string& path,
                           const std::vector<uint8_t>& bytes) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  // Open failures are silent, so the path under the missing directory (file 5) is simply skipped.
  if (f == nullptr) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
