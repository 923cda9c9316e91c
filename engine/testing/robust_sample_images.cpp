// Sample datafile images written by the engine (see
// robust_sample_images.h).

#include "testing/robust_sample_images.h"

#include "persist/storage_root.h"
#include "testing/scratch_file.h"

const std::vector<RobustImageCase>& RobustImageCases() {
  static const std::vector<RobustImageCase> cases = {
      {"types", {3, 0, 0}, c4_OpenMode::kReadWrite, 0, false},
      {"memo", {3, 3, 12000}, c4_OpenMode::kReadWrite, 0, false},
      {"appended", {3, 0, 0}, c4_OpenMode::kReadWrite, 37, false},
      {"recommitted", {4, 2, 150}, c4_OpenMode::kReadWrite, 0, true},
      {"extended", {3, 0, 0}, c4_OpenMode::kExtend, 0, true},
  };
  return cases;
}

void PrintTo(const RobustImageCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> BuildRobustImage(const RobustImageCase& c) {
  ScratchFile file;
  std::vector<uint8_t> host(size_t(c.hostBytes));
  for (size_t i = 0; i < host.size(); ++i) host[i] = uint8_t('a' + i % 26);
  file.write(host);
  {
    c4_StorageRoot db(file.path(), c.mode);
    FillSample(db, c.sample);
    if (!db.commit()) return {};
  }
  if (c.recommitted) {
    c4_StorageRoot db(file.path(), c.mode);
    ChangeSample(db, c.sample, 1);
    if (!db.commit()) return {};
  }
  return file.read();
}
