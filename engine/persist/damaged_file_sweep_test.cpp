// Damaged datafiles: every byte of the header, the end records and the
// structure section of a few datafiles is flipped (XOR 0x80), one at a
// time, and each datafile is cut short at many points. Each damaged image
// is opened read-only and in the normal mode, every cell of every view and
// subview is read, and the normal-mode storage commits and is read back.
// Opening may fail or show any content; it must not crash, hang, or read
// outside the image (the image is mapped in a block of exactly its size,
// so a stray read is caught under the address sanitizer).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "persist/end_record.h"
#include "persist/storage_root.h"
#include "testing/persist_dump.h"
#include "testing/robust_mapped_strategy.h"
#include "testing/robust_sample_images.h"
#include "testing/robust_walk.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const int kHeaderSize = 8;
const int kEndRecordsSize = 2 * c4_EndRecord::kSize;

void openAndWalkBothModes(const Bytes& image) {
  EXPECT_TRUE(RobustOpenAndWalk(image, 0));
  EXPECT_TRUE(RobustOpenAndWalk(image, 1));
}

// The byte positions to flip: header, structure section, end records.
std::vector<int> sweptPositions(const RobustImageCase& c, const Bytes& image) {
  std::vector<int> positions;
  const int size = int(image.size());
  for (int i = 0; i < kHeaderSize; ++i) positions.push_back(c.hostBytes + i);
  const c4_EndRecord root(image.data() + size - c4_EndRecord::kSize);
  EXPECT_TRUE(root.isRoot());
  const int structure = c.hostBytes + root.offset();
  for (int i = 0; i < root.size() && structure + i < size; ++i) {
    positions.push_back(structure + i);
  }
  for (int i = size - kEndRecordsSize; i < size; ++i) positions.push_back(i);
  return positions;
}

// Cut points: every length near the start and the end of the datafile,
// and a spread of lengths in between.
std::vector<int> cutPoints(const RobustImageCase& c, const Bytes& image) {
  const int size = int(image.size());
  const int near = 64;
  std::vector<int> cuts;
  for (int n = 0; n < size; ++n) {
    const bool nearStart = n < c.hostBytes + near;
    const bool nearEnd = n >= size - near;
    if (nearStart || nearEnd || n % 97 == 0) cuts.push_back(n);
  }
  return cuts;
}

class DamagedFileSweepTest
    : public ::testing::TestWithParam<RobustImageCase> {
 protected:
  void SetUp() override {
    image_ = BuildRobustImage(GetParam());
    ASSERT_GE(image_.size(),
              size_t(GetParam().hostBytes + kHeaderSize + kEndRecordsSize));
  }

  Bytes image_;
};

TEST_P(DamagedFileSweepTest, IntactImageOpensWithItsContent) {
  RobustMappedStrategy strategy(image_);
  c4_StorageRoot db(&strategy, false, 0);
  EXPECT_NE(DumpStorage(db).find("items["), std::string::npos);
}

TEST_P(DamagedFileSweepTest, FlippedBytesNeverCrash) {
  const RobustImageCase& c = GetParam();
  for (int pos : sweptPositions(c, image_)) {
    SCOPED_TRACE("flipped byte " + std::to_string(pos));
    Bytes damaged = image_;
    damaged[size_t(pos)] ^= 0x80;
    openAndWalkBothModes(damaged);
  }
}

TEST_P(DamagedFileSweepTest, TruncatedImagesNeverCrash) {
  const RobustImageCase& c = GetParam();
  for (int cut : cutPoints(c, image_)) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    openAndWalkBothModes(Bytes(image_.begin(), image_.begin() + cut));
  }
}

INSTANTIATE_TEST_SUITE_P(Datafiles, DamagedFileSweepTest,
                         ::testing::ValuesIn(RobustImageCases()),
                         [](const ::testing::TestParamInfo<RobustImageCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
