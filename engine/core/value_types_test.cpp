// Tests for the value ordering and default values of each type code.

#include "core/value_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

template <typename T>
c4_ByteBuf value(T v) {
  // Copies the machine-order bytes of v, the form compareRaw loads.
  return c4_ByteBuf(&v, sizeof v, true);
}

c4_ByteBuf bytes(const char* text, int size) {
  // size decides whether the NUL is included: bytes("abc", 3) is unterminated and bytes("abc", 4)
  // is not.
  return c4_ByteBuf(text, size, true);
}

}  // namespace

TEST(ValueTypesTest, Ordering) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The L case with 2^32 against 0xffffffff gives 1 only if all 8 bytes are loaded, not just the
  // low 32 bits. The two NaN cases expect 1 from both sides.
  const struct {
    char type;
    c4_ByteBuf a, b;
    // Only the sign is checked, so any negative or positive result from compareValues passes.
    int expected;  // sign
  } cases[] = {
      {'I', value<int32_t>(-1), value<int32_t>(1), -1},
      {'I', value<int32_t>(7), value<int32_t>(7), 0},
      {'L', value<int64_t>(int64_t{1} << 32), value<int64_t>(0xffffffff), 1},
      {'L', value<int64_t>(-(int64_t{1} << 40)), value<int64_t>(1), -1},
      {'F', value<float>(1.5f), value<float>(2.5f), -1},
      {'D', value<double>(nan), value<double>(1.0), 1},
      {'D', value<double>(1.0), value<double>(nan), 1},
      {'D', value<double>(-0.0), value<double>(0.0), 0},
      {'S', bytes("abc", 4), bytes("ABC", 4), 0},
      {'S', bytes("abc", 4), bytes("abd", 4), -1},
      {'S', bytes("ab\0z", 5), bytes("ab\0a", 5), 0},  // up to the NUL
      {'S', bytes("abc", 3), bytes("abc", 4), 0},      // unterminated
      {'S', bytes("\xe9", 2), bytes("z", 2), 1},       // unsigned bytes
      {'B', bytes("ab", 2), bytes("abc", 3), -1},
      {'B', bytes("b", 1), bytes("abc", 3), 1},
      {'B', bytes("A", 1), bytes("a", 1), -1},  // case matters
      {'M', bytes("ab", 2), bytes("ab", 2), 0},
      {'Q', value<int32_t>(1), value<int32_t>(2), 0},
  };
  for (const auto& c : cases) {
    const int d = c4_ValueTypes::compareValues(c.type, c.a, c.b);
    // (d > 0) - (d < 0) maps any result to -1, 0 or 1 before comparing.
    EXPECT_EQ((d > 0) - (d < 0), c.expected) << c.type;
  }
}

TEST(ValueTypesTest, DefaultValues) {
  const struct {
    char type;
    int size;
  } cases[] = {{'I', 4}, {'L', 8}, {'F', 4}, {'D', 8},
               {'S', 1}, {'B', 0}, {'M', 0}, {'V', c4_ValueTypes::kSubviewSize},
               {'X', 0}};
  for (const auto& c : cases) {
    c4_ByteBuf buf;
    c4_ValueTypes::clearedValue(c.type, buf);
    EXPECT_EQ(buf.size(), c.size) << c.type;
    // Each byte of the default must be zero, whatever its size.
    for (int i = 0; i < buf.size(); ++i) EXPECT_EQ(buf.data()[i], 0);
  }
}

TEST(ValueTypesTest, SubviewValueRoundTrips) {
  // A made-up address that is never dereferenced: only its bits have to survive the round trip.
  c4_Sequence* seq = reinterpret_cast<c4_Sequence*>(uintptr_t{0x1234560});
  EXPECT_EQ(c4_ValueTypes::subviewOf(c4_ValueTypes::subviewValue(seq)), seq);
  // An empty buffer's size 0 differs from kSubviewSize, so it names no sequence.
  EXPECT_EQ(c4_ValueTypes::subviewOf(c4_ByteBuf()), nullptr);
  c4_ByteBuf cleared;
  c4_ValueTypes::clearedValue('V', cleared);
  // The cleared V value is kSubviewSize zero bytes and reads back as null.
  EXPECT_EQ(c4_ValueTypes::subviewOf(cleared), nullptr);
}
