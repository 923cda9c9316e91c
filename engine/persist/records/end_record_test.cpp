// Tests of the end records: the example's records, the writers' bytes and
// the shapes a reader distinguishes.

#include "persist/records/end_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/datafile_image.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Copies the record's 8 bytes for comparison with slices of an image.
Bytes bytesOf(const c4_EndRecord& r) {
  return Bytes(r.bytes(), r.bytes() + c4_EndRecord::kSize);
}

TEST(EndRecordTest, ReadsAndWritesTheExamplesRecords) {
  const Bytes example = DatafileImage::example45();
  // example45 puts the back-pointer at 29 and the root record at 37, its last 8 bytes. Reading
  // them, and building them anew, must give the same values and bytes.
  const c4_EndRecord back(example.data() + 29);
  const c4_EndRecord root(example.data() + 37);
  EXPECT_TRUE(back.isBackPointer());
  EXPECT_EQ(back.offset(), 29);
  EXPECT_TRUE(root.isRoot());
  EXPECT_EQ(root.size(), 11);
  EXPECT_EQ(root.offset(), 18);
  EXPECT_EQ(bytesOf(c4_EndRecord::backPointer(29)),
            Bytes(example.begin() + 29, example.begin() + 37));
  EXPECT_EQ(bytesOf(c4_EndRecord::root(11, 18)),
            Bytes(example.begin() + 37, example.end()));
}

TEST(EndRecordTest, FieldsAreBigEndian) {
  const c4_EndRecord r = c4_EndRecord::root(c4_EndRecord::kMaxSize, 0x01020304);
  // kMaxSize fills the three size bytes with 0xFF, and 0x01020304 appears as 1 2 3 4, most
  // significant byte first.
  EXPECT_EQ(bytesOf(r), Bytes({0x80, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}));
  EXPECT_EQ(r.size(), 0xFFFFFF);
}

struct Shape {
  Bytes bytes;
  bool skip, backPointer, root;
};

TEST(EndRecordTest, DistinguishesSkipBackPointerAndRootShapes) {
  // The flags are skip, back-pointer and root. 0xFFFFFFF8 reads as -8 and 0x80000000 as INT_MIN,
  // so both fail the positive-offset rule, while 0x7FFFFFFF is the largest offset that passes.
  // Tags 0xA0, 0x81 and 0x8F lie outside 0x80 and outside 0x90 to 0x9F.
  const Shape kCases[] = {
      {{0x80, 0, 0, 0, 0, 0, 0, 29}, true, true, false},
      {{0x80, 0, 0, 11, 0, 0, 0, 18}, false, false, true},
      {{0x90, 0, 0, 0, 0, 0, 0, 8}, true, false, false},
      {{0x9F, 1, 2, 3, 0, 0, 1, 0}, true, false, false},   // size ignored
      {{0x80, 0, 0, 0, 0, 0, 0, 0}, false, false, false},  // offset 0
      {{0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF8}, false, false, false},
      {{0x80, 0, 0, 5, 0, 0, 0, 0}, false, false, false},     // root at 0
      {{0x9F, 0, 0, 0, 0x80, 0, 0, 0}, false, false, false},  // negative
      {{0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}, true, true, false},
      {{0xA0, 0, 0, 0, 0, 0, 0, 8}, false, false, false},
      {{0x81, 0, 0, 0, 0, 0, 0, 8}, false, false, false},
      {{0x8F, 0, 0, 0, 0, 0, 0, 8}, false, false, false},
  };
  for (const Shape& c : kCases) {
    const c4_EndRecord r(c.bytes.data());
    // The trace prints the case's bytes, so a failure names the record that broke.
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(r.isSkip(), c.skip);
    EXPECT_EQ(r.isBackPointer(), c.backPointer);
    EXPECT_EQ(r.isRoot(), c.root);
  }
}

}  // namespace
