// Tests of the datafile header and extension header: the tests readers
// apply, the fields, and the bytes writers produce.

#include "persist/records/header.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/datafile_image.h"

namespace {

// Checks the header record against the example image and builds headers with make and
// makeExtension, comparing them byte by byte. A table of byte patterns runs through every
// recognition predicate. The remaining tests check the little-endian legacy position and the link
// between the host's byte order and the writer's mark.
typedef std::vector<uint8_t> Bytes;

// Copies the record into a vector so that EXPECT_EQ compares whole records and prints the bytes on
// a mismatch.
Bytes bytesOf(const c4_Header& h) {
  return Bytes(h.bytes(), h.bytes() + c4_Header::kSize);
}

TEST(HeaderTest, ReadsTheHeaderOfTheExample) {
  const c4_Header h(DatafileImage::example45().data());
  EXPECT_TRUE(h.isHeader());
  EXPECT_TRUE(h.isDatafileHeader());
  EXPECT_FALSE(h.isLegacy());
  EXPECT_FALSE(h.isExtension());
  EXPECT_FALSE(h.bigEndian());
  EXPECT_EQ(h.length(), 45u);
}

TEST(HeaderTest, WritesTheHeaderOfTheExample) {
  const Bytes example = DatafileImage::example45();
  EXPECT_EQ(bytesOf(c4_Header::make(false, 45)),
            Bytes(example.begin(), example.begin() + 8));
  // 0x4C 0x4A is "LJ", and the length 0x01020304 is stored most significant byte first.
  EXPECT_EQ(bytesOf(c4_Header::make(true, 0x01020304)),
            Bytes({0x4C, 0x4A, 0x1A, 0x00, 0x01, 0x02, 0x03, 0x04}));
}

TEST(HeaderTest, WritesExtensionHeaders) {
  const c4_Header ext = c4_Header::makeExtension(false, 45);
  // The length 45 appears as 0x2D in the last byte, and kind 0x0A replaces 0x1A.
  EXPECT_EQ(bytesOf(ext),
            Bytes({0x4A, 0x4C, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x2D}));
  EXPECT_TRUE(ext.isExtension());
  EXPECT_FALSE(ext.isHeader());
  EXPECT_EQ(ext.length(), 45u);
}

struct Recognition {
  Bytes bytes;
  bool header, datafileHeader, legacy, extension;
};

TEST(HeaderTest, RecognisesEachKindOfRecord) {
  // Each row expects isHeader, isDatafileHeader, isLegacy and isExtension in turn. Flags 0x81 pass
  // the datafile test but are not legacy, because only exactly 0x80 is legacy. Flags 0x40 and 0xC0
  // keep the header but fail the datafile test. A mismatched mark ("JJ", "LL", "KM") fails every
  // test, even with the right kind byte.
  const Recognition kCases[] = {
      {{'J', 'L', 0x1A, 0x00, 0, 0, 0, 8}, true, true, false, false},
      {{'L', 'J', 0x1A, 0x00, 0, 0, 0, 8}, true, true, false, false},
      {{'J', 'L', 0x1A, 0x80, 9, 0, 0, 0}, true, true, true, false},
      {{'J', 'L', 0x1A, 0x40, 0, 0, 0, 8}, true, false, false, false},
      {{'J', 'L', 0x1A, 0xC0, 0, 0, 0, 8}, true, false, false, false},
      {{'J', 'L', 0x1A, 0x81, 0, 0, 0, 8}, true, true, false, false},
      {{'J', 'L', 0x0A, 0x00, 0, 0, 0, 8}, false, false, false, true},
      {{'J', 'J', 0x1A, 0x00, 0, 0, 0, 8}, false, false, false, false},
      {{'L', 'L', 0x0A, 0x00, 0, 0, 0, 8}, false, false, false, false},
      {{'K', 'M', 0x1A, 0x00, 0, 0, 0, 8}, false, false, false, false},
      {{'J', 'L', 0x1B, 0x00, 0, 0, 0, 8}, false, false, false, false},
      {{0, 0, 0, 0, 0, 0, 0, 0}, false, false, false, false},
  };
  for (const Recognition& c : kCases) {
    const c4_Header h(c.bytes.data());
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(h.isHeader(), c.header);
    EXPECT_EQ(h.isDatafileHeader(), c.datafileHeader);
    EXPECT_EQ(h.isLegacy(), c.legacy);
    EXPECT_EQ(h.isExtension(), c.extension);
  }
}

TEST(HeaderTest, LegacyRootPositionIsLittleEndian) {
  const Bytes bytes = {'J', 'L', 0x1A, 0x80, 0x34, 0x12, 0x00, 0x00};
  // The low byte comes first: 0x34, 0x12, 0, 0 reads as 0x1234.
  EXPECT_EQ(c4_Header(bytes.data()).legacyRootPos(), 0x1234);
}

TEST(HeaderTest, WriterMarkFollowsTheStrategysByteOrder) {
  // Unflipped data is in the machine's order; flipped data in the other.
  const bool hostBig = c4_Header::dataIsBigEndian(false);
  EXPECT_EQ(c4_Header::dataIsBigEndian(true), !hostBig);
  const uint16_t probe = 1;
  // The value 1 has a zero first byte in memory only on a big-endian host.
  EXPECT_EQ(hostBig, *reinterpret_cast<const uint8_t*>(&probe) == 0);
}

}  // namespace
