// Tests of column locations as written in structure.

#include "core/column_location.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Each case pairs a location with the exact bytes that encode must produce and read must accept.
struct LocationCase {
  int32_t size, position;
  Bytes bytes;
};

TEST(ColumnLocationTest, EncodesAndReadsBack) {
  const LocationCase kCases[] = {
      {0, 0, {0x80}},        // empty: no position follows
      {6, 8, {0x86, 0x88}},  // the example's column of a
      {11, 18, {0x8B, 0x92}},
      {4, ~3, {0x84, 0x00, 0x83}},  // commit-aside difference 3
      {200, 300, {0x01, 0xC8, 0x02, 0xAC}},
  };
  for (const LocationCase& c : kCases) {
    const c4_ColumnLocation loc{c.size, c.position};
    uint8_t out[2 * c4_Varint::kMaxBytes];
    const int n = loc.encode(out);
    EXPECT_EQ(Bytes(out, out + n), c.bytes) << c.size << "@" << c.position;

    c4_VarintReader cursor(c.bytes.data(), int(c.bytes.size()));
    c4_ColumnLocation read;
    ASSERT_TRUE(read.read(cursor));
    EXPECT_EQ(read.size, c.size);
    // A zero size reads back with position 0, since encode writes no position for it.
    EXPECT_EQ(read.position, c.size > 0 ? c.position : 0);
    // Read must consume exactly the encoded bytes, no more.
    EXPECT_TRUE(cursor.atEnd());
  }
}

TEST(ColumnLocationTest, RejectsNegativeSizesAndTruncatedBytes) {
  const Bytes kBad[] = {
      {0x00, 0x80},  // size -1
      {0x86},        // size without its position
      {0x86, 0x01},  // position cut short
      {},
  };
  for (const Bytes& bytes : kBad) {
    c4_VarintReader cursor(bytes.data(), int(bytes.size()));
    // Starting from a nonzero location shows that a failed read resets both fields.
    c4_ColumnLocation loc{5, 5};
    EXPECT_FALSE(loc.read(cursor)) << ::testing::PrintToString(bytes);
    EXPECT_EQ(loc.size, 0);
    EXPECT_EQ(loc.position, 0);
  }
}

TEST(ColumnLocationTest, LiesWithinChecksTheWholeRangeWithoutOverflow) {
  // Column {6, 8} ends at 8 + 6 = 14, so limit 14 admits it and 13 does not.
  EXPECT_TRUE((c4_ColumnLocation{6, 8}.liesWithin(14)));
  EXPECT_FALSE((c4_ColumnLocation{6, 8}.liesWithin(13)));
  EXPECT_FALSE((c4_ColumnLocation{0, 8}.liesWithin(100)));
  EXPECT_FALSE((c4_ColumnLocation{6, 0}.liesWithin(100)));
  // A negative position names a commit-aside difference, not bytes of the datafile.
  EXPECT_FALSE((c4_ColumnLocation{6, -4}.liesWithin(100)));
  // The sum exceeds the int32 range, and the check must still reject it.
  EXPECT_FALSE((c4_ColumnLocation{INT32_MAX, INT32_MAX}.liesWithin(INT32_MAX)));
}

}  // namespace
