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

#include "persist/records/end_record.h"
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
  EXPECT_TRUE(RobustOpenAndWalk(image, c4_OpenMode::kReadOnly));
  EXPECT_TRUE(RobustOpenAndWalk(image, c4_OpenMode::kReadWrite));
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

class DamagedFileSweepTest : public ::testing::TestWithParam<RobustImageCase> {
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
  c4_StorageRoot db(&strategy, false, c4_OpenMode::kReadOnly);
  const char* firstView = GetParam().fill != nullptr ? "data[" : "items[";
  EXPECT_NE(DumpStorage(db).find(firstView), std::string::npos);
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

// Found by the datafile fuzzer: 271 bytes (the "types" sample with damaged
// columns and structure) that describe a view of about a million rows of
// empty values. Loading the saved copy copied that view row by row and
// took about a minute; copies now go column by column in runs of equal
// values.
const uint8_t kSlowReload[] = {
    0x4a, 0x4c, 0x1a, 0x00, 0x00, 0x00, 0x01, 0x0f, 0x24, 0x6e, 0x61, 0x6d,
    0x65, 0x20, 0x30, 0x00, 0x6e, 0x61, 0x6d, 0x65, 0x20, 0x31, 0x00, 0x6e,
    0x61, 0x6d, 0x65, 0x20, 0x32, 0x00, 0x77, 0x07, 0x1f, 0x3e, 0x3f, 0x24,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xf8, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x40,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0f, 0x24, 0x6e,
    0x61, 0x6d, 0x65, 0x20, 0x30, 0x00, 0x6e, 0x61, 0x6d, 0x65, 0x20, 0x31,
    0x00, 0x6e, 0x61, 0x6d, 0x65, 0x20, 0x32, 0x00, 0x77, 0x07, 0x1f, 0x3e,
    0x3f, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xf8, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x08, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe4,
    0x0b, 0x54, 0x02, 0x00, 0x00, 0x00, 0x00, 0xc8, 0x17, 0xa8, 0x04, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3e, 0x00, 0x80,
    0x83, 0xa0, 0x81, 0xa3, 0x80, 0x98, 0xa4, 0x98, 0xbc, 0x8c, 0xd4, 0x94,
    0xff, 0x80, 0x80, 0x80, 0xcb, 0x69, 0x74, 0x65, 0x6d, 0x73, 0x5b, 0x69,
    0x64, 0x3a, 0x49, 0x2c, 0x6e, 0x61, 0x6d, 0x65, 0x3a, 0x53, 0x2c, 0x6e,
    0x6f, 0x74, 0x61, 0x5d, 0x42, 0x2c, 0x70, 0x72, 0x69, 0x63, 0x65, 0x3a,
    0x44, 0x2c, 0x62, 0x69, 0x67, 0x3a, 0x4c, 0x2c, 0x72, 0x61, 0x74, 0x69,
    0x6f, 0x3a, 0x46, 0x2c, 0x74, 0x61, 0x67, 0x73, 0x5b, 0x74, 0x61, 0x67,
    0x3a, 0x53, 0x2c, 0x6e, 0x3a, 0x49, 0x5d, 0x5d, 0x2c, 0x6c, 0x6f, 0x67,
    0x5b, 0x6c, 0x69, 0x6e, 0x65, 0x3a, 0x53, 0x5d, 0x81, 0x96, 0x01, 0x93,
    0x82, 0x01, 0xa9, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x80,
    0x00, 0x00, 0x54, 0x00, 0x00, 0x00, 0xab,
};

TEST(DamagedFileFindingTest, HugeSubviewReloadsInBoundedTime) {
  const Bytes image(kSlowReload, kSlowReload + sizeof kSlowReload);
  EXPECT_TRUE(RobustOpenAndWalk(image, c4_OpenMode::kReadOnly));
}

INSTANTIATE_TEST_SUITE_P(
    Datafiles, DamagedFileSweepTest, ::testing::ValuesIn(RobustImageCases()),
    [](const ::testing::TestParamInfo<RobustImageCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
