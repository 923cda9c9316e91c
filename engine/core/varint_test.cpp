// Tests of variable-length numbers: exact encodings at the group
// boundaries, round trips, and decoding of truncated or malformed bytes.

#include "core/varint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// One value paired with the exact bytes encode must produce for it and decode must accept.
struct EncodingCase {
  int32_t value;
  Bytes bytes;
};

// 300 becomes 0x02 0xAC (2 * 128 + 44). 1 << 14 needs three groups (1, 0, 0). INT32_MIN takes the
// 0x00 marker plus the five bytes of ~INT32_MIN, which is INT32_MAX: six bytes, kMaxBytes.
const EncodingCase kEncodings[] = {
    {0, {0x80}},
    {1, {0x81}},
    {127, {0xFF}},
    {128, {0x01, 0x80}},
    {300, {0x02, 0xAC}},
    {(1 << 14) - 1, {0x7F, 0xFF}},
    {1 << 14, {0x01, 0x00, 0x80}},
    {INT32_MAX, {0x07, 0x7F, 0x7F, 0x7F, 0xFF}},
    {-1, {0x00, 0x80}},
    {-2, {0x00, 0x81}},
    {-129, {0x00, 0x01, 0x80}},
    {INT32_MIN, {0x00, 0x07, 0x7F, 0x7F, 0x7F, 0xFF}},
};

TEST(VarintTest, EncodesToTheExpectedBytes) {
  for (const EncodingCase& c : kEncodings) {
    // kMaxBytes is the room encode requires for any value.
    uint8_t out[c4_Varint::kMaxBytes];
    const int n = c4_Varint::encode(c.value, out);
    EXPECT_EQ(Bytes(out, out + n), c.bytes) << "value " << c.value;
    // size must predict encode's byte count exactly.
    EXPECT_EQ(c4_Varint::size(c.value), n) << "value " << c.value;
  }
}

TEST(VarintTest, DecodesEachEncodingBack) {
  for (const EncodingCase& c : kEncodings) {
    // 12345 is a sentinel that only a successful decode overwrites.
    int32_t value = 12345;
    int used = 0;
    ASSERT_EQ(
        c4_Varint::decode(c.bytes.data(), int(c.bytes.size()), &value, &used),
        c4_Varint::kOk)
        << "value " << c.value;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(used, int(c.bytes.size()));
  }
}

TEST(VarintTest, EveryPrefixOfAnEncodingIsTruncated) {
  for (const EncodingCase& c : kEncodings) {
    // Lengths run from 0 up to one short of the full encoding. Each such prefix lacks the byte
    // with bit 7, so it must read as truncated, with value and used left at 7 and 3.
    for (size_t len = 0; len < c.bytes.size(); ++len) {
      int32_t value = 7;
      int used = 3;
      EXPECT_EQ(c4_Varint::decode(c.bytes.data(), int(len), &value, &used),
                c4_Varint::kTruncated)
          << "value " << c.value << " cut to " << len;
      EXPECT_EQ(value, 7);
      EXPECT_EQ(used, 3);
    }
  }
}

TEST(VarintTest, RejectsTooManyGroupsAndValuesBeyond32Bits) {
  // 0x08 followed by three 0x00 groups and a final group of 0 is 8 << 28 = 2^31, one past
  // INT32_MAX. In the second case, the first 0x00 is taken as the negative marker. The next five
  // 0x00 groups then reach the group limit before the 0x80 appears.
  const Bytes kInvalid[] = {
      {0x01, 0x01, 0x01, 0x01, 0x01, 0x80},        // six groups
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},  // 0x00 and six groups
      {0x08, 0x00, 0x00, 0x00, 0x80},              // 2^31
      {0x0F, 0x7F, 0x7F, 0x7F, 0xFF},              // 2^32 - 1
      {0x00, 0x08, 0x00, 0x00, 0x00, 0x80},        // ~(2^31)
  };
  for (const Bytes& bytes : kInvalid) {
    int32_t value = 0;
    int used = 0;
    EXPECT_EQ(c4_Varint::decode(bytes.data(), int(bytes.size()), &value, &used),
              c4_Varint::kInvalid);
  }
}

TEST(VarintTest, DecodingStopsAtTheFirstByteWithBit7Set) {
  // The trailing 0xFF starts the next number, so used stops at 2.
  const Bytes bytes = {0x02, 0xAC, 0xFF};
  int32_t value = 0;
  int used = 0;
  ASSERT_EQ(c4_Varint::decode(bytes.data(), 3, &value, &used), c4_Varint::kOk);
  EXPECT_EQ(value, 300);
  EXPECT_EQ(used, 2);
}

TEST(VarintReaderTest, ReadsNumbersAndBytesInOrder) {
  // The structure section of the 45-byte example.
  const Bytes section = {0x80, 0x86, 'v',  '[',  'a', ':',
                         'I',  ']',  0x81, 0x84, 0x8E};
  c4_VarintReader cursor(section.data(), int(section.size()));
  EXPECT_EQ(cursor.readNumber(), 0);
  const int n = cursor.readNumber();
  ASSERT_EQ(n, 6);
  const uint8_t* text = cursor.readBytes(n);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, text + n), "v[a:I]");
  EXPECT_EQ(cursor.readNumber(), 1);
  EXPECT_EQ(cursor.readNumber(), 4);
  EXPECT_EQ(cursor.readNumber(), 14);
  EXPECT_TRUE(cursor.atEnd());
  EXPECT_FALSE(cursor.failed());
}

TEST(VarintReaderTest, FailureIsStickyAndTheCursorStaysInside) {
  // 0x01 lacks bit 7 and no byte follows, so the second number is truncated.
  const Bytes bytes = {0x81, 0x01};  // 1, then a number cut short
  c4_VarintReader cursor(bytes.data(), int(bytes.size()));
  EXPECT_EQ(cursor.readNumber(), 1);
  EXPECT_EQ(cursor.readNumber(), 0);
  EXPECT_TRUE(cursor.failed());
  // The failed read leaves the cursor just after the first number.
  EXPECT_EQ(cursor.offset(), 1);
  // A zero-length run that would otherwise succeed is refused once the reader has failed.
  EXPECT_EQ(cursor.readBytes(0), nullptr);
  EXPECT_EQ(cursor.readNumber(), 0);
}

TEST(VarintReaderTest, RefusesByteRunsPastTheEndOrOfNegativeLength) {
  const Bytes bytes = {1, 2, 3};
  // 4 exceeds the 3 bytes present and -1 is negative. INT32_MAX would overflow offset_ + n if the
  // sum were formed. Each refusal leaves the offset at 0.
  for (int n : {4, -1, INT32_MAX}) {
    c4_VarintReader cursor(bytes.data(), int(bytes.size()));
    EXPECT_EQ(cursor.readBytes(n), nullptr) << n;
    EXPECT_TRUE(cursor.failed());
    EXPECT_EQ(cursor.offset(), 0);
  }
  c4_VarintReader cursor(bytes.data(), int(bytes.size()));
  // A run covering the whole range returns its start and leaves the cursor at the end.
  EXPECT_EQ(cursor.readBytes(3), bytes.data());
  EXPECT_TRUE(cursor.atEnd());
}

TEST(VarintReaderTest, EmptyRangeFailsAtOnce) {
  // With size 0, decode gets no bytes and reports truncation on the first read.
  c4_VarintReader cursor(nullptr, 0);
  EXPECT_EQ(cursor.readNumber(), 0);
  EXPECT_TRUE(cursor.failed());
}

}  // namespace
