// Writes the fuzzer's seed corpus: the sample datafiles of
// testing/robust_sample_images.h, a minimal datafile, a legacy header and
// an empty file, and a datafile with its commit-aside log
// (testing/robust_aside_input.h), one file each in the directory given as
// the argument.

#include <cstdio>
#include <string>
#include <vector>

#include "testing/datafile_image.h"
#include "testing/robust_aside_input.h"
#include "testing/robust_sample_images.h"

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s directory\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  for (const RobustImageCase& c : RobustImageCases()) {
    const std::vector<uint8_t> image = BuildRobustImage(c);
    ok = !image.empty() && writeFile(dir + "/" + c.name, image) && ok;
  }
  ok = writeFile(dir + "/minimal", DatafileImage::example45()) && ok;
  DatafileImage legacy;
  legacy.legacyHeader(0, 8).put(8, {0, 0, 0, 0});
  ok = writeFile(dir + "/legacy", legacy.bytes()) && ok;
  ok = writeFile(dir + "/empty", {}) && ok;
  ok = writeFile(dir + "/aside", RobustAsideInput::sample().compose()) && ok;
  return ok ? 0 : 1;
}
