// Tests of the integer-width rules: the writer's sizes, the reader's
// inference from (rows, bytes), and the width a value needs.

#include "core/int_width.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const int kWidths[] = {0, 1, 2, 4, 8, 16, 32, 64};

// Writing a column and reading its size back gives the same width, for
// every width and every row count, the small ones taking the tables.
TEST(IntWidthTest, ReaderRecoversEveryWidthFromWriterSize) {
  for (int rows = 1; rows <= 300; ++rows) {
    for (int bits : kWidths) {
      const int64_t size = c4_IntWidth::writtenSize(rows, bits);
      EXPECT_EQ(c4_IntWidth::infer(rows, int(size)), bits)
          << rows << " rows at " << bits << " bits in " << size << " bytes";
    }
  }
}

// For 1..7 rows, every (rows, bytes) the reader maps to a width must be
// what the writer produces for it, or a size no writer produces (width 0).
TEST(IntWidthTest, SmallTableEntriesAreWriterSizesOrZero) {
  for (int rows = 1; rows <= 7; ++rows) {
    for (int bytes = 1; bytes <= 6; ++bytes) {
      const int bits = c4_IntWidth::infer(rows, bytes);
      if (bits == 0) continue;
      EXPECT_EQ(c4_IntWidth::writtenSize(rows, bits), bytes)
          << rows << " rows, " << bytes << " bytes";
    }
  }
}

TEST(IntWidthTest, WriterSizes) {
  struct Case {
    int rows, bits;
    int64_t bytes;
  };
  const Case cases[] = {
      {3, 1, 4},  // 1,0,1 is written as 05 00 00 00
      {1, 8, 1},  {1, 4, 6}, {1, 2, 5},  {1, 1, 3},  {2, 4, 1},
      {4, 1, 5},  {5, 1, 1}, {5, 4, 3},  {1, 16, 2}, {3, 16, 6},
      {1, 64, 8}, {7, 0, 0}, {0, 32, 0}, {9, 1, 2},  {100, 2, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c4_IntWidth::writtenSize(c.rows, c.bits), c.bytes)
        << c.rows << " rows at " << c.bits << " bits";
  }
  // Without the writer's table: the packed size.
  EXPECT_EQ(c4_IntWidth::packedSize(1, 4), 1);
  EXPECT_EQ(c4_IntWidth::packedSize(3, 1), 1);
}

TEST(IntWidthTest, InferenceEdgeCases) {
  struct Case {
    int rows, bytes, bits;
  };
  const Case cases[] = {
      {3, 4, 1},         // written 1,0,1
      {2, 6, 0},         // the table, although 8 * 6 / 2 would be 24
      {1, 1, 8},         //
      {1, 6, 4},         //
      {7, 7, 8},         // beyond the table: 8 * 7 / 7
      {10, 21, 16},      // integer division: 16.8 -> 16
      {5, 0, 0},         // no bytes: all zero
      {0, 0, 0},         // no rows, no bytes
      {10, 4, -1},       // 3 bits
      {3, 20, -1},       // 53 bits
      {1, 16, -1},       // 128 bits: a power of two, but no width
      {1, INT_MAX, -1},  // no overflow in 8 * bytes
      {INT_MAX, 1, 0},   //
      {0, 5, -1},        // bytes for no rows
      {-1, 0, -1},       //
      {4, -8, -1},       //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c4_IntWidth::infer(c.rows, c.bytes), c.bits)
        << c.rows << " rows, " << c.bytes << " bytes";
  }
}

// Whatever the size says, an accepted width never places an item beyond
// the column's bytes: a damaged size cannot lead a reader outside.
TEST(IntWidthTest, AcceptedWidthFitsTheBytes) {
  for (int rows = 1; rows <= 70; ++rows) {
    for (int bytes = 0; bytes <= 700; ++bytes) {
      const int bits = c4_IntWidth::infer(rows, bytes);
      if (bits < 0) continue;
      EXPECT_TRUE(c4_IntWidth::isWidth(bits));
      EXPECT_LE(c4_IntWidth::packedSize(rows, bits), bytes)
          << rows << " rows, " << bytes << " bytes";
    }
  }
}

TEST(IntWidthTest, WidthNeeded) {
  struct Case {
    int32_t value;
    int bits;
  };
  const Case cases[] = {
      {0, 0},      {1, 1},       {2, 2},       {3, 2},        {4, 4},
      {15, 4},     {16, 8},      {127, 8},     {128, 16},     {200, 16},
      {32767, 16}, {32768, 32},  {40000, 32},  {-1, 8},       {-128, 8},
      {-129, 16},  {-32768, 16}, {-32769, 32}, {INT_MAX, 32}, {INT_MIN, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c4_IntWidth::needed(c.value), c.bits) << c.value;
  }
}

TEST(IntWidthTest, WidthsAndCodes) {
  int expectedCode = 0;
  for (int bits : kWidths) {
    EXPECT_TRUE(c4_IntWidth::isWidth(bits));
    EXPECT_EQ(c4_IntWidth::code(bits), expectedCode++);
  }
  for (int bits : {-1, 3, 5, 12, 24, 128, INT_MIN}) {
    EXPECT_FALSE(c4_IntWidth::isWidth(bits)) << bits;
  }
}

}  // namespace
