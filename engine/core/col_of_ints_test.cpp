// Tests of adaptive integer columns: the item layout of every width in both
// byte orders, widening, inserting and removing items, the round trip
// through a datafile image, and sizes that give no usable width.

#include "core/col_of_ints.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "core/byte_buf.h"
#include "core/byte_order.h"
#include "core/int_width.h"
#include "testing/column_test_home.h"

namespace {

// Copies every byte of the column, from 0 to columnSize(), into a vector; the pointer readRange
// returns is used only while buffer is still alive.
std::vector<uint8_t> bytesOf(c4_ColumnData& column) {
  c4_ByteBuf buffer;
  const uint8_t* p = column.readRange(0, column.columnSize(), buffer, true);
  return std::vector<uint8_t>(p, p + column.columnSize());
}

// Copies the item out at once, since the next getItem overwrites the item buffer. An 8-byte item
// reads as int64 and a 4-byte one as int32, sign-extended on return, so a width-8 item -1 comes
// back as -1, not 4294967295.
int64_t valueAt(c4_ColOfInts& column, int index) {
  int length = 0;
  const uint8_t* item = column.getItem(index, length);
  if (length == 8) {
    int64_t v;
    std::memcpy(&v, item, 8);
    return v;
  }
  int32_t v;
  std::memcpy(&v, item, 4);
  return v;
}

// Lays the value into storage in the machine's order and wraps itemBytes of it; for 4-byte items
// only the low 32 bits are kept. The result refers to storage, so storage must outlive every use
// of it.
c4_ByteBuf valueBytes(int64_t value, int itemBytes, uint8_t* storage) {
  if (itemBytes == 8) {
    std::memcpy(storage, &value, 8);
  } else {
    const int32_t v = int32_t(value);
    std::memcpy(storage, &v, 4);
  }
  return c4_ByteBuf(storage, itemBytes);
}

// A column in memory whose storage says whether the datafile's byte order
// is the reverse of the machine's.
struct IntColumn {
  // bytesFlipped is set before any item exists, so every store already follows the chosen byte
  // order.
  IntColumn(int itemBytes, bool flipped)
      : strategy({}, false), home(&strategy), column(&home, itemBytes) {
    strategy.bytesFlipped = flipped;
  }
  // Goes through insertItems at rowCount(), so a value that does not fit widens the column just as
  // an insert would.
  void append(int64_t value) {
    uint8_t storage[8];
    column.insertItems(column.rowCount(),
                       valueBytes(value, column.itemBytes(), storage), 1);
  }
  // A failed store ends only this helper, since ASSERT_TRUE returns from the function it sits in;
  // the test is marked failed but the caller goes on.
  void set(int index, int64_t value) {
    uint8_t storage[8];
    ASSERT_TRUE(
        column.setItem(index, valueBytes(value, column.itemBytes(), storage)));
  }
  // Reads each item through valueAt, which copies it before the next read.
  std::vector<int64_t> values() {
    std::vector<int64_t> out;
    for (int i = 0; i < column.rowCount(); ++i)
      out.push_back(valueAt(column, i));
    return out;
  }
  // Members are built in declaration order, so strategy exists before home takes its address and
  // home before column; reordering them would hand the column an unbuilt home.
  ColumnTestStrategy strategy;
  ColumnTestHome home;
  c4_ColOfInts column;
};

class ColOfIntsTest : public ::testing::Test {
 protected:
  // The expected bytes below are written for a little-endian machine, where flipped means the
  // datafile is big-endian.
  void SetUp() override {
    if (c4_HostIsBigEndian())
      GTEST_SKIP() << "layouts written for little-endian hosts";
  }
};

// --- Item layout ---

TEST_F(ColOfIntsTest, EveryWidthInBothByteOrders) {
  struct Case {
    int bits;
    bool flipped;
    int itemBytes;
    std::vector<int64_t> values;
    std::vector<uint8_t> bytes;
  };
  // Worked layouts: at 1 bit {1, 0, 1} sets bits 0 and 2, giving 0x05; at 2 bits {1, 2, 3} gives 1
  // | 2<<2 | 3<<4 = 0x39; at 4 bits 5 fills the low nibble and 10 the high one, 0xA5, and 15
  // starts the next byte. Reversed byte order changes nothing below 16 bits; in the nine-item
  // 1-bit case item 8 lands in bit 0 of the second byte either way.
  const Case cases[] = {
      {1, false, 4, {1, 0, 1}, {0x05}},
      {1, true, 4, {1, 1, 0, 0, 0, 0, 0, 0, 1}, {0x03, 0x01}},
      {2, false, 4, {1, 2, 3}, {0x39}},
      {4, false, 4, {5, 10, 15}, {0xA5, 0x0F}},
      {4, true, 4, {5, 10, 15}, {0xA5, 0x0F}},
      {8, false, 4, {-1, 127, -128}, {0xFF, 0x7F, 0x80}},
      {8, true, 4, {-1, 127, -128}, {0xFF, 0x7F, 0x80}},
      {16, false, 4, {0x1234, -2}, {0x34, 0x12, 0xFE, 0xFF}},
      {16, true, 4, {0x1234, -2}, {0x12, 0x34, 0xFF, 0xFE}},
      {32, false, 4, {0x01020304, INT_MIN}, {4, 3, 2, 1, 0, 0, 0, 0x80}},
      {32, true, 4, {0x01020304, INT_MIN}, {1, 2, 3, 4, 0x80, 0, 0, 0}},
      {64, false, 8, {0x0102030405060708LL}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {64, true, 8, {0x0102030405060708LL}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {64, true, 8, {-2}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.bits << " bits" << (c.flipped ? " reversed" : ""));
    IntColumn col(c.itemBytes, c.flipped);
    // The width is chosen before the zero items go in: inserting zeros never widens, so the column
    // stays at c.bits and every later store must fit it.
    ASSERT_TRUE(col.column.selectWidth(c.bits));
    uint8_t zero[8] = {};
    col.column.insertItems(0, c4_ByteBuf(zero, c.itemBytes),
                           int(c.values.size()));
    // The values are stored one by one through setItem, over the zero items.
    for (size_t i = 0; i < c.values.size(); ++i) col.set(int(i), c.values[i]);
    EXPECT_EQ(col.column.currentWidth(), c.bits);  // every value fitted
    EXPECT_EQ(bytesOf(col.column), c.bytes);
    EXPECT_EQ(col.values(), c.values);
  }
}

// Five zero items at width 0 take no bytes, yet getItem still yields itemBytes (8) zero bytes.
TEST_F(ColOfIntsTest, WidthZeroHoldsNoBytesAndReadsZero) {
  IntColumn col(8, false);
  uint8_t zero[8] = {};
  col.column.insertItems(0, c4_ByteBuf(zero, 8), 5);
  EXPECT_EQ(col.column.rowCount(), 5);
  EXPECT_EQ(col.column.columnSize(), 0);
  int length = 0;
  const uint8_t* item = col.column.getItem(3, length);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(std::vector<uint8_t>(item, item + 8), std::vector<uint8_t>(8, 0));
}

TEST_F(ColOfIntsTest, ItemSize) {
  // Expected itemSize per width: bytes per item from 8 bits up, minus the bit count below that.
  const std::pair<int, int> cases[] = {{0, 0}, {1, -1}, {2, -2}, {4, -4},
                                       {8, 1}, {16, 2}, {32, 4}, {64, 8}};
  IntColumn col(4, false);
  for (const auto& c : cases) {
    col.column.selectWidth(c.first);
    EXPECT_EQ(col.column.itemSize(), c.second) << c.first << " bits";
  }
  // The loop leaves the column at 64 bits; the rejected numbers 3 and -1 must keep that width.
  EXPECT_FALSE(col.column.selectWidth(3));
  EXPECT_FALSE(col.column.selectWidth(-1));
  EXPECT_EQ(col.column.currentWidth(), 64);
}

// --- Widening ---

TEST_F(ColOfIntsTest, SettingOneInZeroColumnGivesOneBit) {
  // Three zero appends keep the column at width 0; the first 1 widens it to 1 bit, giving bits 1,
  // 0, 1, the byte 0x05.
  IntColumn col(4, false);
  for (int i = 0; i < 3; ++i) col.append(0);
  col.set(0, 1);
  col.set(2, 1);
  EXPECT_EQ(col.column.currentWidth(), 1);
  // With fudge, three 1-bit rows take 4 bytes instead of 1, and inferWidth maps 3 rows in 4 bytes
  // back to 1 bit, as a reader would.
  col.column.fitByteSize(true);
  EXPECT_EQ(bytesOf(col.column), (std::vector<uint8_t>{0x05, 0, 0, 0}));
  EXPECT_EQ(c4_ColOfInts::inferWidth(3, 4), 1);
}

TEST_F(ColOfIntsTest, WidensToTheWidthTheValueNeeds) {
  struct Case {
    int64_t value;
    int bits;
  };
  // The start values peak at 15, so the column sits at 4 bits. 200 needs 16 because width 8 is a
  // signed byte (-128..127); -1 needs 8 because widths 1, 2 and 4 are unsigned; -129 is just below
  // the signed byte; 40000 is above 32767; 16 is one above the 4-bit range.
  const Case cases[] = {{200, 16}, {-1, 8}, {-129, 16}, {40000, 32}, {16, 8}};
  for (const Case& c : cases) {
    IntColumn col(4, false);
    const std::vector<int64_t> start = {1, 15, 0, 7, 9, 12};
    for (int64_t v : start) col.append(v);
    EXPECT_EQ(col.column.currentWidth(), 4);
    col.set(2, c.value);
    EXPECT_EQ(col.column.currentWidth(), c.bits) << c.value;
    std::vector<int64_t> want = start;
    want[2] = c.value;
    EXPECT_EQ(col.values(), want) << c.value;
  }
}

// Every width widens to every larger one without losing a value, in both
// byte orders.
TEST_F(ColOfIntsTest, WideningKeepsEveryValue) {
  const int widths[] = {1, 2, 4, 8, 16, 32};
  // The largest value each width holds: 1, 3, 15, 127, 32767 and INT_MAX for 1, 2, 4, 8, 16 and 32
  // bits.
  const int64_t limits[] = {1, 3, 15, 127, 32767, INT_MAX};
  for (bool flipped : {false, true}) {
    for (int from = 0; from < 6; ++from) {
      for (int to = from + 1; to < 6; ++to) {
        SCOPED_TRACE(::testing::Message()
                     << widths[from] << " -> " << widths[to]
                     << (flipped ? " reversed" : ""));
        IntColumn col(4, flipped);
        col.column.selectWidth(widths[from]);
        std::vector<int64_t> want;
        for (int i = 0; i < 37; ++i) {
          // Spreads 37 values over 0..limits[from], so the column stays at widths[from].
          want.push_back((i * 7919) % (limits[from] + 1));
          col.append(want.back());
        }
        ASSERT_EQ(col.column.currentWidth(), widths[from]);
        // limits[to] fits widths[to] but no narrower width, so this store widens the column once,
        // straight to widths[to].
        want[17] = limits[to];
        col.set(17, limits[to]);
        EXPECT_EQ(col.column.currentWidth(), widths[to]);
        EXPECT_EQ(col.values(), want);
        // After widening, the size is exactly what c4_IntWidth::packedSize gives for 37 rows at
        // the new width.
        EXPECT_EQ(col.column.columnSize(),
                  c4_IntWidth::packedSize(37, widths[to]));
      }
    }
  }
}

// Storing many items at once must leave exactly the bytes, width and
// values of storing them one by one, in both byte orders, whether the
// values fit the current width, need a wider one or are all zero, and
// across segment boundaries and an open gap.
TEST_F(ColOfIntsTest, SetItemsStoresAsSetItemDoes) {
  const int kRows = 3000;  // 4-byte items span three segments
  const struct {
    const char* name;
    int itemBytes;
    int startWidth;
    int64_t widest;  // placed in the middle of the values
  } cases[] = {
      {"narrow values stay narrow", 4, 8, 100},
      {"widen once to 16 bits", 4, 2, 30000},
      {"widen once to full width", 4, 0, -5},
      {"full width as it is", 4, 32, INT_MIN},
      {"all zero at width 0", 4, 0, 0},
      {"longs from nothing", 8, 0, INT64_MAX},
      {"longs at full width", 8, 64, -1},
  };
  for (bool flipped : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << c.name << (flipped ? ", reversed" : ""));
      std::vector<uint8_t> values(size_t(kRows) * size_t(c.itemBytes));
      for (int k = 0; k < kRows; ++k) {
        // The widest value sits at row kRows / 2, so setItems must find it before storing the rows
        // ahead of it, while the one-by-one column widens only on reaching it; the other rows hold
        // k % 7, that is 0..6, or zero in the all-zero case.
        const int64_t v =
            k == kRows / 2 ? c.widest : (c.widest == 0 ? 0 : k % 7);
        valueBytes(v, c.itemBytes, &values[size_t(k) * size_t(c.itemBytes)]);
      }
      IntColumn bulk(c.itemBytes, flipped);
      IntColumn single(c.itemBytes, flipped);
      for (IntColumn* col : {&bulk, &single}) {
        col->column.selectWidth(c.startWidth);
        // kRows + 10 zero rows, less the 3 and 2 removed, leave kRows + 5, so items 1..kRows exist
        // with untouched rows on both sides.
        for (int k = 0; k < kRows + 10; ++k) col->append(0);
        col->column.removeItems(kRows + 5, 3);  // leaves a gap near the end
        col->column.removeItems(0, 2);
      }
      // bulk takes all values in one call; single takes them one by one below.
      ASSERT_TRUE(bulk.column.setItems(1, values.data(), kRows));
      for (int k = 0; k < kRows; ++k) {
        single.column.setItem(
            1 + k,
            c4_ByteBuf(&values[size_t(k) * size_t(c.itemBytes)], c.itemBytes));
      }
      EXPECT_EQ(bulk.column.currentWidth(), single.column.currentWidth());
      EXPECT_EQ(bulk.values(), single.values());
      // Besides width and values, the layout is checked and the raw bytes compared, so the two
      // columns must agree byte for byte, not only item by item.
      EXPECT_TRUE(bulk.column.checkLayout());
      c4_ByteBuf a, b;
      const int size = bulk.column.columnSize();
      ASSERT_EQ(size, single.column.columnSize());
      const uint8_t* bytesA = bulk.column.readRange(0, size, a, true);
      const uint8_t* bytesB = single.column.readRange(0, size, b, true);
      ASSERT_TRUE(bytesA != nullptr && bytesB != nullptr);
      EXPECT_EQ(std::memcmp(bytesA, bytesB, size_t(size)), 0);
    }
  }
}

// Widening rewrites items in place; an open gap at an offset that is not a
// multiple of the new item size must not split an item.
TEST_F(ColOfIntsTest, WideningWithGapInsideAnItem) {
  for (int64_t big : {1000LL, 100000LL}) {
    IntColumn col(4, false);
    std::vector<int64_t> want;
    // i % 100 stays within 0..99, all within a signed byte, so the column settles at 8 bits.
    for (int i = 0; i < 5000; ++i) {
      want.push_back(i % 100);
      col.append(want.back());
    }
    col.column.closeGap();
    col.append(0);  // leave room
    want.push_back(0);
    uint8_t storage[8];
    col.column.insertItems(3, valueBytes(5, 4, storage),
                           1);  // gap after byte 4
    want.insert(want.begin() + 3, 5);
    ASSERT_EQ(col.column.gapOffset() % 2, 0);
    // 1000 needs 16 bits and 100000 needs 32, so the widening runs with each wider item size while
    // the gap is open.
    col.set(4000, big);
    want[4000] = big;
    EXPECT_EQ(col.values(), want) << big;
  }
}

// An 8-byte value whose low half is zero still needs all 64 bits.
TEST_F(ColOfIntsTest, LongValueWithZeroLowHalfIsKept) {
  IntColumn col(8, false);
  col.append(0);
  col.append(0);
  EXPECT_EQ(col.column.currentWidth(), 0);
  // 1 << 40 has a zero low half; the value is judged by all 8 bytes, so the column goes from width
  // 0 straight to 64.
  col.set(1, int64_t(1) << 40);
  EXPECT_EQ(col.column.currentWidth(), 64);
  EXPECT_EQ(col.values(), (std::vector<int64_t>{0, int64_t(1) << 40}));
}

TEST_F(ColOfIntsTest, FloatPatternsWidenByTheirBits) {
  IntColumn col(4, false);
  // 0.0f has an all-zero bit pattern, so the four items keep width 0 and no bytes.
  float zero = 0.0f;
  for (int i = 0; i < 4; ++i) {
    col.column.insertItems(i, c4_ByteBuf(&zero, 4), 1);
  }
  EXPECT_EQ(col.column.currentWidth(), 0);
  EXPECT_EQ(col.column.columnSize(), 0);
  const float value = 1.5f;
  // Judged as a 32-bit integer, the bit pattern of 1.5f lies far above 32767, so the column widens
  // straight to 32 bits and the float reads back bit for bit.
  col.column.setItem(2, c4_ByteBuf(&value, 4));
  EXPECT_EQ(col.column.currentWidth(), 32);
  int length = 0;
  float back;
  std::memcpy(&back, col.column.getItem(2, length), 4);
  EXPECT_EQ(back, 1.5f);
}

// --- Inserting and removing items ---

TEST_F(ColOfIntsTest, InsertZerosIntoTwoBitColumn) {
  IntColumn col(4, false);
  // The values peak at 3, so the column sits at 2 bits.
  const std::vector<int64_t> start = {0, 1, 2, 3, 3, 2, 1, 0, 1, 2};
  for (int64_t v : start) col.append(v);
  ASSERT_EQ(col.column.currentWidth(), 2);
  uint8_t zero[4] = {};
  col.column.insertItems(5, c4_ByteBuf(zero, 4), 3);
  EXPECT_EQ(col.values(),
            (std::vector<int64_t>{0, 1, 2, 3, 3, 0, 0, 0, 2, 1, 0, 1, 2}));
  // 13 items of 2 bits are 26 bits, which need ceil(26 / 8) = 4 bytes.
  EXPECT_EQ(col.column.columnSize(), 4);
}

TEST_F(ColOfIntsTest, InsertNonZeroValueWidens) {
  IntColumn col(4, false);
  // 0 and 1 alternate, so the column starts at 1 bit; -7 needs a signed byte, so the insert widens
  // it to 8.
  for (int i = 0; i < 6; ++i) col.append(i % 2);
  uint8_t storage[8];
  col.column.insertItems(2, valueBytes(-7, 4, storage), 3);
  EXPECT_EQ(col.column.currentWidth(), 8);
  EXPECT_EQ(col.values(), (std::vector<int64_t>{0, 1, -7, -7, -7, 0, 1, 0, 1}));
}

TEST_F(ColOfIntsTest, RefusesItemRangesOutsideTheColumn) {
  IntColumn col(4, false);
  for (int i = 0; i < 4; ++i) col.append(i);
  uint8_t zero[4] = {};
  // Index 5 lies past the 4 items; a negative count and INT_MAX rows are refused too, as are
  // removing 3 items from index 2 and a negative index, and the items stay 0..3.
  EXPECT_FALSE(col.column.insertItems(5, c4_ByteBuf(zero, 4), 1));
  EXPECT_FALSE(col.column.insertItems(0, c4_ByteBuf(zero, 4), -1));
  EXPECT_FALSE(col.column.insertItems(0, c4_ByteBuf(zero, 4), INT_MAX));
  EXPECT_FALSE(col.column.removeItems(2, 3));
  EXPECT_FALSE(col.column.removeItems(-1, 1));
  EXPECT_EQ(col.values(), (std::vector<int64_t>{0, 1, 2, 3}));
}

// Random inserts, removes and stores at every starting width, checked
// against a plain vector; the layout invariants hold after every step.
class ColOfIntsRandomTest
    : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(ColOfIntsRandomTest, MatchesVector) {
  if (c4_HostIsBigEndian()) GTEST_SKIP();
  const int startWidth = std::get<0>(GetParam());
  const bool flipped = std::get<1>(GetParam());
  // The seed depends only on the parameters, so each run of a case repeats the same steps.
  std::mt19937 random(startWidth * 2 + flipped);
  IntColumn col(4, flipped);
  col.column.selectWidth(startWidth);
  std::vector<int64_t> model;
  const int64_t magnitudes[] = {1, 2, 4, 16, 120, 30000, 2000000000};
  auto pickValue = [&]() -> int64_t {
    // Mostly values that fit small widths; now and then a wide one.
    const int64_t m = magnitudes[random() % (random() % 8 == 0 ? 7 : 4)];
    // v lies in [0, m); one value in five becomes -v - 1, in [-m, -1], still within a 32-bit
    // integer.
    int64_t v = int64_t(random() % uint32_t(m));
    return random() % 5 == 0 ? -v - 1 : v;
  };
  for (int step = 0; step < 1500; ++step) {
    const int rows = int(model.size());
    // index ranges over 0..rows; rows itself is a valid insert position but no item, hence the
    // early breaks in the other cases.
    const int index = int(random() % (rows + 1));
    uint8_t storage[8];
    switch (random() % 4) {
      case 0: {
        // Usually 1..9 new items, one time in four up to 700; half the inserts are of zero, which
        // never widens.
        const int count = 1 + int(random() % (random() % 4 == 0 ? 700 : 9));
        const int64_t value = random() % 2 ? 0 : pickValue();
        ASSERT_TRUE(col.column.insertItems(index, valueBytes(value, 4, storage),
                                           count));
        model.insert(model.begin() + index, count, value);
        break;
      }
      case 1: {
        if (index == rows) break;
        // At most 300 items, and never past the end.
        const int count = 1 + int(random() % std::min(rows - index, 300));
        ASSERT_TRUE(col.column.removeItems(index, count));
        model.erase(model.begin() + index, model.begin() + index + count);
        break;
      }
      default: {
        if (index == rows) break;
        model[index] = pickValue();
        col.set(index, model[index]);
        break;
      }
    }
    ASSERT_EQ(col.column.rowCount(), int(model.size()));
    // The header's first invariant: the column holds at least the packed bytes of all rows.
    ASSERT_GE(col.column.columnSize(),
              c4_IntWidth::packedSize(col.column.rowCount(),
                                      col.column.currentWidth()));
    ASSERT_TRUE(col.column.checkLayout());
    const int itemBytes = col.column.currentWidth() / 8;
    // Widths 1, 2 and 4 give 0 and width 8 gives 1, so only 16, 32 and 64 bits are checked. As
    // itemBytes is 2, 4 or 8, a power of two, the OR of gap offset and slack leaves no remainder
    // only when both are multiples; gap 6 and slack 4 at 4 bytes give 6 | 4 = 6, remainder 2.
    if (itemBytes >= 2 && col.column.slackBytes() != 0) {
      ASSERT_EQ((col.column.gapOffset() | col.column.slackBytes()) % itemBytes,
                0);
    }
    // Full comparisons read every item, so they run every 25 steps and once at the end.
    if (step % 25 == 0) {
      ASSERT_EQ(col.values(), model) << "step " << step;
    }
  }
  EXPECT_EQ(col.values(), model);
}

// Seven starting widths in both byte orders, 14 runs; width 64 is left out as the items are 4
// bytes.
INSTANTIATE_TEST_SUITE_P(ColOfIntsWidths, ColOfIntsRandomTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 4, 8, 16,
                                                              32),
                                            ::testing::Bool()));

TEST_F(ColOfIntsTest, SwapItemsReversesWideItemsOnly) {
  IntColumn wide(4, false);
  // At 16 bits swapping reverses the two bytes of each item: 0x1234 becomes 0x3412 and 1 becomes
  // 0x0100.
  wide.column.selectWidth(16);
  wide.append(0x1234);
  wide.append(0x0001);
  wide.column.swapItems();
  EXPECT_EQ(wide.values(), (std::vector<int64_t>{0x3412, 0x0100}));
  IntColumn narrow(4, false);
  // 100 needs only 8 bits, a width swapItems leaves alone.
  narrow.append(100);
  narrow.column.swapItems();
  EXPECT_EQ(narrow.values(), (std::vector<int64_t>{100}));
}

// --- Through a datafile image ---

// Writes a column sized for the datafile, loads it back as a reader would
// (size and row count only) and compares width and values: every width,
// row counts 1..7 and a few larger, both byte orders.
TEST_F(ColOfIntsTest, RoundTripThroughDatafileImage) {
  const int widths[] = {0, 1, 2, 4, 8, 16, 32, 64};
  const int64_t limits[] = {0, 1, 3, 15, 127, 32767, INT_MAX, INT64_MAX};
  for (bool flipped : {false, true}) {
    for (int w = 0; w < 8; ++w) {
      for (int rows : {1, 2, 3, 4, 5, 6, 7, 8, 33}) {
        SCOPED_TRACE(::testing::Message() << rows << " rows at " << widths[w]
                                          << (flipped ? " reversed" : ""));
        const int itemBytes = widths[w] == 64 ? 8 : 4;
        IntColumn col(itemBytes, flipped);
        col.column.selectWidth(widths[w]);
        std::vector<int64_t> want;
        for (int i = 0; i < rows; ++i) {
          // The last row holds the width's largest value, fixing the width exactly; the others
          // stay within half of it.
          want.push_back(i == rows - 1 ? limits[w]
                                       : (i * 31) % (limits[w] / 2 + 1));
          col.append(want.back());
        }
        ASSERT_EQ(col.column.currentWidth(), widths[w]);
        // Writer's sizes, so that setRows on the loaded column infers the same width from the size
        // alone.
        col.column.fitByteSize(true);
        const int size = col.column.columnSize();
        EXPECT_EQ(size, c4_IntWidth::writtenSize(rows, widths[w]));

        // Eight filler bytes put the column at offset 8 of the image, as a column inside a
        // datafile.
        std::vector<uint8_t> image(8, 0);
        const std::vector<uint8_t> bytes = bytesOf(col.column);
        image.insert(image.end(), bytes.begin(), bytes.end());
        ColumnTestStrategy file(image, true);
        file.bytesFlipped = flipped;
        ColumnTestHome home(&file);
        c4_ColOfInts loaded(&home, itemBytes);
        // A width-0 column has no bytes and is given offset 0.
        loaded.setLocation(size > 0 ? 8 : 0, size);
        EXPECT_TRUE(loaded.setRows(rows));
        EXPECT_EQ(loaded.currentWidth(), widths[w]);
        for (int i = 0; i < rows; ++i) EXPECT_EQ(valueAt(loaded, i), want[i]);
        if (size > 0) {
          EXPECT_FALSE(loaded.isDirty());
        }
      }
    }
  }
}

TEST_F(ColOfIntsTest, ReadsBigEndianDatafile) {
  // Six column bytes at offset 4 for 3 rows give 16 bits; in big-endian order they read 0x1234,
  // 0xFFFE (-2) and 0x8000 (-32768).
  ColumnTestStrategy file({0, 0, 0, 0, 0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00},
                          true);
  file.bytesFlipped = true;
  ColumnTestHome home(&file);
  c4_ColOfInts column(&home, 4);
  column.setLocation(4, 6);
  ASSERT_TRUE(column.setRows(3));
  EXPECT_EQ(column.currentWidth(), 16);
  EXPECT_EQ(column.getInt(0), 0x1234);
  EXPECT_EQ(column.getInt(1), -2);
  EXPECT_EQ(column.getInt(2), -32768);
  // A new value is stored in the datafile's order, in a private copy.
  column.setInt(1, 0x0102);
  EXPECT_EQ(bytesOf(column),
            (std::vector<uint8_t>{0x12, 0x34, 0x01, 0x02, 0x80, 0x00}));
  // Byte 6 of the image, item 1's first byte, still holds its old 0xFF.
  EXPECT_EQ(file.image()[6], 0xFF);
}

// Sizes that give no usable width make the column read as zero, and a
// later store starts over from zero bytes.
TEST_F(ColOfIntsTest, DamagedSizesReadAsZero) {
  struct Case {
    const char* what;
    int itemBytes, rows, size;
  };
  // No size gives a width: 10 rows in 4 bytes are 3.2 bits each; 1 row in 8 or 16 bytes is 64 or
  // 128 bits, too wide for 4-byte items; 8 rows in 8 bytes are 8 bits, neither 0 nor 64 for 8-byte
  // items; 3 rows in 20 bytes are about 53 bits.
  const Case cases[] = {
      {"3 bits per item", 4, 10, 4}, {"64 bits for 4-byte items", 4, 1, 8},
      {"128 bits", 4, 1, 16},        {"8 bits for 8-byte items", 8, 8, 8},
      {"53 bits", 8, 3, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes are all 0xAB, so an item read from them would not be zero.
    ColumnTestStrategy file(std::vector<uint8_t>(8 + c.size, 0xAB), true);
    ColumnTestHome home(&file);
    c4_ColOfInts column(&home, c.itemBytes);
    column.setLocation(8, c.size);
    EXPECT_FALSE(column.setRows(c.rows));
    // The row count is kept though the width is rejected.
    EXPECT_EQ(column.rowCount(), c.rows);
    EXPECT_EQ(column.currentWidth(), 0);
    for (int i = 0; i < c.rows; ++i) EXPECT_EQ(valueAt(column, i), 0);
    EXPECT_TRUE(column.setInt(1, 5));
    for (int i = 0; i < c.rows; ++i)
      EXPECT_EQ(valueAt(column, i), i == 1 ? 5 : 0);
  }
}

TEST_F(ColOfIntsTest, NegativeRowCountLeavesNoItems) {
  IntColumn col(4, false);
  // A negative count reports false and leaves no items; a count of 0 is accepted.
  EXPECT_FALSE(col.column.setRows(-3));
  EXPECT_EQ(col.column.rowCount(), 0);
  EXPECT_TRUE(col.column.setRows(0));
}

}  // namespace

// --- Room ---

// canHold judges the width a value would widen the column to, the row
// count given, against the largest column (just under 2 GiB).
TEST_F(ColOfIntsTest, CanHoldJudgesTheWidthTheValueNeeds) {
  const int64_t maxBytes = c4_ColumnData::kMaxSize;
  // Worked figures: INT_MAX zero rows need no bytes, and at 1 bit about 268 million bytes. At 32
  // bits maxBytes / 4 rows fill the limit exactly and one more passes it; a column already at 32
  // bits never narrows, so the value 1 is judged at 32 bits too. Storing 7 puts the 8-byte column
  // at 64 bits; rows past INT_MAX fail even at width 0.
  const struct {
    const char* name;
    int itemBytes;
    int64_t stored;  // value in the column's one row
    int64_t rows;
    int64_t value;
    bool fits;
  } cases[] = {
      {"zeros take no bytes", 4, 0, INT_MAX, 0, true},
      {"one bit for all rows", 4, 0, INT_MAX, 1, true},
      {"32 bits up to the limit", 4, 0, maxBytes / 4, 100000, true},
      {"32 bits past it", 4, 0, maxBytes / 4 + 1, 100000, false},
      {"a narrow value in a wide column", 4, 100000, maxBytes / 4 + 1, 1,
       false},
      {"64 bits up to the limit", 8, 7, maxBytes / 8, 1, true},
      {"64 bits past it", 8, 7, maxBytes / 8 + 1, 1, false},
      {"rows past INT_MAX", 4, 0, int64_t{INT_MAX} + 1, 0, false},
  };
  for (const auto& c : cases) {
    IntColumn ints(c.itemBytes, false);
    ints.append(c.stored);
    uint8_t storage[8];
    EXPECT_EQ(
        ints.column.canHold(c.rows, valueBytes(c.value, c.itemBytes, storage)),
        c.fits)
        << c.name;
  }
}
