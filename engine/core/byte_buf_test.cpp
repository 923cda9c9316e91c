// Tests for c4_ByteBuf: the copying rule (borrowed stays borrowed, held
// bytes are copied inline or into a new block), swap and equality.

#include "core/byte_buf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

// True when buf's address lies inside buf itself (its inline area).
bool pointsInside(const c4_ByteBuf& buf) {
  // Compares raw byte addresses over the object's whole footprint, so the check holds wherever
  // inside the object the inline area lies.
  const uint8_t* self = reinterpret_cast<const uint8_t*>(&buf);
  return buf.data() >= self && buf.data() < self + sizeof buf;
}

// Longer than the 16 bytes the setBuffer test keeps inline, so an owned copy of it needs a block
// of its own.
const char kLong[] = "0123456789abcdefghij";  // 20 bytes plus NUL

}  // namespace

// A default buffer has null data, and a copy of it must also be empty and compare equal.
TEST(ByteBufTest, EmptyHasNoData) {
  c4_ByteBuf empty;
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.data(), nullptr);
  c4_ByteBuf copy(empty);
  EXPECT_EQ(copy.size(), 0);
  EXPECT_EQ(copy, empty);
}

// Four held bytes stay inline, and the copy gets its own inline area: a different address with the
// same bytes.
TEST(ByteBufTest, CopyOfSmallOwnedCopyLivesInline) {
  const char bytes[4] = {1, 2, 3, 4};
  c4_ByteBuf held(bytes, 4, true);
  EXPECT_TRUE(pointsInside(held));
  c4_ByteBuf copy(held);
  EXPECT_TRUE(pointsInside(copy));
  EXPECT_NE(copy.data(), held.data());
  EXPECT_EQ(std::memcmp(copy.data(), bytes, 4), 0);
}

// Uses assignment rather than construction, and checks that the held source is a copy of kLong and
// not kLong itself.
TEST(ByteBufTest, CopyOfLargeOwnedCopyGetsItsOwnBlock) {
  c4_ByteBuf held(kLong, 20, true);
  EXPECT_FALSE(pointsInside(held));
  EXPECT_NE(held.data(), reinterpret_cast<const uint8_t*>(kLong));
  c4_ByteBuf copy;
  copy = held;
  EXPECT_FALSE(pointsInside(copy));
  EXPECT_NE(copy.data(), held.data());
  EXPECT_EQ(copy, held);
}

// Without the third argument the bytes are borrowed, and a copy refers to the same address instead
// of taking a copy.
TEST(ByteBufTest, BorrowedStaysBorrowedWhenCopied) {
  c4_ByteBuf borrowed(kLong, 3);
  c4_ByteBuf copy(borrowed);
  EXPECT_EQ(copy.data(), reinterpret_cast<const uint8_t*>(kLong));
  EXPECT_EQ(copy.size(), 3);
}

// The split lies between 16 bytes (inline) and 17 (a block); setBufferClear zeroes all 17 bytes,
// and a negative size gives an empty buffer.
TEST(ByteBufTest, SetBufferChoosesInlineOrBlock) {
  c4_ByteBuf buf;
  uint8_t* small = buf.setBuffer(16);
  EXPECT_TRUE(pointsInside(buf));
  EXPECT_EQ(small, buf.data());
  buf.setBufferClear(17);
  EXPECT_FALSE(pointsInside(buf));
  for (int i = 0; i < 17; ++i) EXPECT_EQ(buf.data()[i], 0);
  buf.setBuffer(-5);
  EXPECT_EQ(buf.size(), 0);
}

// Swapping pointers alone would leave large pointing into small's inline area, so an inline side
// must be repointed into its new owner; the second half swaps two inline buffers.
TEST(ByteBufTest, SwapRepointsInlineAreas) {
  c4_ByteBuf small("abc", 3, true);
  c4_ByteBuf large(kLong, 20, true);
  const uint8_t* largeBlock = large.data();
  small.swap(large);
  EXPECT_EQ(small.data(), largeBlock);
  EXPECT_TRUE(pointsInside(large));
  EXPECT_EQ(std::memcmp(large.data(), "abc", 3), 0);

  c4_ByteBuf other("xy", 2, true);
  large.swap(other);  // both inline
  EXPECT_TRUE(pointsInside(large));
  EXPECT_TRUE(pointsInside(other));
  EXPECT_EQ(std::memcmp(large.data(), "xy", 2), 0);
  EXPECT_EQ(std::memcmp(other.data(), "abc", 3), 0);
}

// The moved-to buffer must point into its own inline area, not into the source object.
TEST(ByteBufTest, MoveKeepsInlineBytesInside) {
  c4_ByteBuf source("abc", 3, true);
  c4_ByteBuf moved(std::move(source));
  EXPECT_TRUE(pointsInside(moved));
  EXPECT_EQ(std::memcmp(moved.data(), "abc", 3), 0);
}

// Equality goes by size and content, not address: text and text + 3 both hold "abc", while text +
// 1 holds "bca".
TEST(ByteBufTest, Equality) {
  const char text[] = "abcabc";
  EXPECT_EQ(c4_ByteBuf(text, 3), c4_ByteBuf(text + 3, 3));
  EXPECT_NE(c4_ByteBuf(text, 3), c4_ByteBuf(text + 1, 3));
  // Same address but different sizes: not the same value.
  EXPECT_NE(c4_ByteBuf(text, 3), c4_ByteBuf(text, 2));
  // A size-0 borrowed buffer equals a default one even though the default's data is null.
  EXPECT_EQ(c4_ByteBuf(text, 0), c4_ByteBuf());
}
