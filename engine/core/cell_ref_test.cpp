// Tests for c4_CellRef: every type's round trip through view rows and row
// values, absent properties, equality, and partial access to and change
// of byte values.

#include "core/cell_ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"

namespace {

// Named objects at namespace scope, so the cell references in these tests refer to them and never
// outlive them.
const c4_IntProp intProp("i");
// Long, float and double columns are made from a type code and a name.
const c4_Prop longProp('L', "l");
const c4_Prop floatProp('F', "f");
const c4_Prop doubleProp('D', "d");
const c4_StringProp textProp("t");
const c4_BytesProp bytesProp("b");
const c4_ViewProp viewProp("v");

// NaNs match by isnan because NaN never compares equal to itself, and signbit tells 0.0 from -0.0,
// which == alone treats as equal.
template <typename T>
bool sameValue(T x, T y) {
  if (std::isnan(static_cast<double>(x)))
    return std::isnan(static_cast<double>(y));
  return x == y && std::signbit(static_cast<double>(x)) ==
                       std::signbit(static_cast<double>(y));
}
// Overload for the text and byte round trips, where plain equality suffices.
bool sameValue(const std::string& x, const std::string& y) { return x == y; }

// Writes value k into row k of a view (so that integer columns widen
// while earlier rows hold narrower values) and checks every written row
// after each write; then the same through a row value appended to a view.
template <typename T, typename Set, typename Get>
void roundTrip(const c4_Prop& prop, const std::vector<T>& values, Set set,
               Get get) {
  // One extra row is never written, so it can be checked for the default value.
  c4_ViewHandle view;
  view.setRowCount(static_cast<int>(values.size()) + 1);
  for (size_t k = 0; k < values.size(); ++k) {
    c4_CellRef cell = view.cell(static_cast<int>(k), prop);
    set(cell, values[k]);
    // Every earlier row is reread after each write: after 127, -128 and 32767 go in, the narrower
    // values 0, 1, 3 and 15 must still read back unchanged.
    for (size_t j = 0; j <= k; ++j)
      EXPECT_TRUE(
          sameValue(get(view.cell(static_cast<int>(j), prop)), values[j]))
          << prop.typeCode() << " row " << j << " after writing row " << k;
  }
  // The row after the written ones still holds the default.
  const T cleared = get(view.cell(static_cast<int>(values.size()), prop));
  // T() is 0, 0.0 or the empty string, matching what the typed readers give for an unwritten cell.
  EXPECT_TRUE(sameValue(cleared, T()));

  // The second pass sets each value in a standalone row value first, then appends that row, so
  // values also pass through the row append path.
  c4_ViewHandle appended;
  for (const T& value : values) {
    c4_RowValue row;
    c4_CellRef cell = row.cell(prop);
    set(cell, value);
    EXPECT_TRUE(sameValue(get(row.cell(prop)), value)) << prop.typeCode();
    appended.append(row);
  }
  for (size_t k = 0; k < values.size(); ++k)
    EXPECT_TRUE(
        sameValue(get(appended.cell(static_cast<int>(k), prop)), values[k]))
        << prop.typeCode() << " appended row " << k;
}

// The pointer is turned into a string at once, because it may lie in the sequence's scratch
// buffer, valid only until its next use.
std::string textOf(const c4_CellRef& cell) { return cell.asText(); }
std::string bytesAt(const c4_CellRef& cell) { return stringOf(cell.asBytes()); }

}  // namespace

// The values cross the sign and magnitude limits at 8, 16 and 32 bits, and end with 65536, just
// past 16 bits.
TEST(CellRef, IntegersRoundTripAtEveryWidth) {
  roundTrip<int32_t>(
      intProp,
      {0, 1, 3, 15, -1, 127, -128, 32767, -32768, INT32_MAX, INT32_MIN, 65536},
      [](c4_CellRef& c, int32_t v) { c.setInt(v); },
      [](const c4_CellRef& c) { return c.asInt(); });
  roundTrip<int64_t>(
      longProp, {0, 1, -1, int64_t{1} << 40, INT64_MAX, INT64_MIN},
      [](c4_CellRef& c, int64_t v) { c.setLong(v); },
      [](const c4_CellRef& c) { return c.asLong(); });
}

TEST(CellRef, FloatsAndDoublesRoundTrip) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // FLT_MAX and -FLT_MIN are exact in a float and survive narrowing; -0.0 checks that the sign is
  // kept.
  roundTrip<double>(
      floatProp, {0.0, -1.5, 3.25, FLT_MAX, -FLT_MIN, inf, nan, -0.0},
      [](c4_CellRef& c, double v) { c.setFloat(v); },
      [](const c4_CellRef& c) { return c.asFloat(); });
  roundTrip<double>(
      doubleProp, {0.0, 0.1, -1e300, DBL_MAX, DBL_MIN, -inf, nan, -0.0},
      [](c4_CellRef& c, double v) { c.setDouble(v); },
      [](const c4_CellRef& c) { return c.asDouble(); });
}

// 1e300 is beyond FLT_MAX, so narrowToFloat makes it an infinity instead of converting out of
// range; 0.1 reads back as the float nearest 0.1, widened, not as the double 0.1.
TEST(CellRef, FloatsNarrowBeyondTheirRangeToInfinity) {
  c4_RowValue row;
  row.cell(floatProp).setFloat(1e300);
  EXPECT_EQ(row.cell(floatProp).asFloat(),
            std::numeric_limits<double>::infinity());
  row.cell(floatProp).setFloat(-1e300);
  EXPECT_EQ(row.cell(floatProp).asFloat(),
            -std::numeric_limits<double>::infinity());
  row.cell(floatProp).setFloat(0.1);
  EXPECT_EQ(row.cell(floatProp).asFloat(), static_cast<double>(0.1f));
}

TEST(CellRef, TextsAndBytesRoundTrip) {
  // Long texts of 300 and 5000 characters are followed by a short one, to check that a short value
  // written after long ones reads back whole.
  roundTrip<std::string>(
      textProp,
      {"", "a", "Mixed Case", std::string(300, 'x'), patternBytes(0, 0),
       std::string(5000, 'y'), "after long"},
      [](c4_CellRef& c, const std::string& v) { c.setText(v.c_str()); },
      textOf);
  // Embedded zero bytes survive in a byte value, where a text would stop at the first one.
  std::string withNul("\0\1\2", 3);
  roundTrip<std::string>(
      bytesProp, {"", withNul, patternBytes(17, 1), patternBytes(5000, 2), "z"},
      [](c4_CellRef& c, const std::string& v) { c.setBytes(bytesOf(v)); },
      bytesAt);
}

// setView copies the rows, so the stored subview has its own sequence, and the later change to
// source does not reach it.
TEST(CellRef, SubviewsRoundTripAsCopies) {
  c4_ViewHandle source = viewOfInts(intProp, {1, 2, 3});
  c4_ViewHandle view;
  view.setRowCount(2);
  ASSERT_TRUE(view.cell(1, viewProp).setView(source));
  const c4_ViewHandle stored = view.cell(1, viewProp).asView();
  EXPECT_NE(stored.sequence(), source.sequence());
  EXPECT_EQ(intsOf(stored, intProp), (std::vector<int>{1, 2, 3}));
  source.cell(0, intProp).setInt(9);  // the subview holds its own rows
  EXPECT_EQ(intsOf(stored, intProp), (std::vector<int>{1, 2, 3}));
  // Row 0 was never written and reads as a new empty view.
  EXPECT_EQ(view.cell(0, viewProp).asView().rowCount(), 0);
  // The same view on every read.
  EXPECT_EQ(view.cell(1, viewProp).asView().sequence(), stored.sequence());

  // This copy is made after source row 0 became 9, so it reads 9, 2, 3.
  c4_RowValue row;
  ASSERT_TRUE(row.cell(viewProp).setView(source));
  EXPECT_EQ(intsOf(row.cell(viewProp).asView(), intProp),
            (std::vector<int>{9, 2, 3}));
}

// The view has only intProp, so every reader of textProp sees an absent property.
TEST(CellRef, AbsentPropertiesReadAsDefaults) {
  const c4_ViewHandle view = viewOfInts(intProp, {1});
  const c4_CellRef missing = view.cell(0, textProp);
  c4_ByteBuf value;
  EXPECT_EQ(missing.size(), -1);
  EXPECT_FALSE(missing.read(value));
  EXPECT_EQ(missing.asInt(), 0);
  EXPECT_EQ(missing.asLong(), 0);
  EXPECT_EQ(missing.asFloat(), 0.0);
  EXPECT_EQ(missing.asDouble(), 0.0);
  EXPECT_EQ(missing.asText(), std::string(""));
  EXPECT_EQ(missing.asBytes().size(), 0);
  EXPECT_EQ(missing.asView().rowCount(), 0);
  EXPECT_EQ(missing.access(0, 0, false).size(), 0);
  // Unlike write(), modify() on an absent property fails and adds no column, so the property count
  // stays 1.
  c4_CellRef writable = missing;
  EXPECT_FALSE(writable.modify(bytesOf("x"), 0, 0));
  EXPECT_EQ(view.propertyCount(), 1);
}

TEST(CellRef, EmptyValuesStoreTheDefault) {
  c4_ViewHandle view = viewOfInts(intProp, {5});
  // Empty bytes store the type's default, so 5 becomes 0.
  view.cell(0, intProp).write(c4_ByteBuf());
  EXPECT_EQ(view.cell(0, intProp).asInt(), 0);

  // An empty text is stored as its single terminating NUL, and a null pointer is stored as "".
  view.cell(0, textProp).setText("");
  c4_ByteBuf stored;
  ASSERT_TRUE(view.cell(0, textProp).read(stored));
  ASSERT_EQ(stored.size(), 1);  // just the NUL
  EXPECT_EQ(stored.data()[0], 0);
  view.cell(0, textProp).setText(nullptr);
  EXPECT_EQ(view.cell(0, textProp).asText(), std::string(""));
}

// Both pointers are held at once: each points into the column, so reading the second text does not
// overwrite the first.
TEST(CellRef, TextStaysValidUntilItsColumnChanges) {
  c4_ViewHandle view = viewOfTexts(textProp, {"alpha", "beta"});
  const char* first = view.cell(0, textProp).asText();
  const char* second = view.cell(1, textProp).asText();
  EXPECT_STREQ(first, "alpha");
  EXPECT_STREQ(second, "beta");
}

// write() stores the raw bytes without a NUL, so asText() hands out a terminated copy from the
// scratch buffer; the 5000-byte value checks a large copy.
TEST(CellRef, TextStoredWithoutNulReadsTerminated) {
  c4_ViewHandle view = viewOfTexts(textProp, {"x"});
  view.cell(0, textProp).write(bytesOf("abc"));  // no NUL
  EXPECT_STREQ(view.cell(0, textProp).asText(), "abc");
  const std::string big(5000, 'q');
  view.cell(0, textProp).write(bytesOf(big));
  EXPECT_EQ(std::string(view.cell(0, textProp).asText()), big);
}

// Column w holds an 8-byte L value, so asView() and setView() on it refuse by column type, and the
// long value stays intact.
TEST(CellRef, OnlySubviewColumnsHoldViews) {
  c4_ViewHandle view;
  view.setRowCount(1);
  const c4_Prop wide('L', "w");
  view.cell(0, wide).setLong(-1);  // 8 bytes that are no sequence
  EXPECT_EQ(view.cell(0, c4_ViewProp("w")).asView().rowCount(), 0);
  EXPECT_FALSE(view.cell(0, c4_ViewProp("w")).setView(c4_ViewHandle()));
  EXPECT_EQ(view.cell(0, wide).asLong(), -1);
  // An absent property becomes a subview column only when it is one.
  EXPECT_FALSE(view.cell(0, c4_IntProp("n")).setView(c4_ViewHandle()));
  // The failed setView added no column n; with a view property it is added.
  EXPECT_EQ(view.findProperty("n"), -1);
  EXPECT_TRUE(view.cell(0, c4_ViewProp("n")).setView(c4_ViewHandle()));
}

// Row 0's int is 0 and row 1's is 3, so the absent "none" matches row 0's four zero bytes but not
// row 1; "abc" and "ABC" differ because case counts.
TEST(CellRef, EqualsComparesBytesWithAbsentAsZeros) {
  c4_ViewHandle view = viewOfTexts(textProp, {"abc", "ABC", "abc"});
  view.cell(0, intProp).setInt(0);
  view.cell(1, intProp).setInt(3);
  const c4_CellRef missing = view.cell(0, c4_IntProp("none"));
  EXPECT_TRUE(view.cell(0, textProp).equals(view.cell(2, textProp)));
  EXPECT_FALSE(view.cell(0, textProp).equals(view.cell(1, textProp)));
  EXPECT_TRUE(view.cell(0, intProp).equals(missing));
  EXPECT_TRUE(missing.equals(view.cell(0, intProp)));
  EXPECT_FALSE(view.cell(1, intProp).equals(missing));
  EXPECT_TRUE(missing.equals(missing));
}

// Row 2 copies row 0's 9000-byte value from within the same column, where the read may be
// borrowed; row 1 was never written, so copying it clears row 0, and the absent "none" stores an
// empty text.
TEST(CellRef, AssignFromCopiesLargeValuesWithinOneColumn) {
  c4_ViewHandle view;
  view.setRowCount(3);
  const std::string big = patternBytes(9000, 3);
  view.cell(0, bytesProp).setBytes(bytesOf(big));
  view.cell(2, bytesProp).assignFrom(view.cell(0, bytesProp));
  view.cell(0, bytesProp).assignFrom(view.cell(1, bytesProp));
  EXPECT_EQ(stringOf(view.cell(2, bytesProp).asBytes()), big);
  EXPECT_EQ(view.cell(0, bytesProp).asBytes().size(), 0);
  view.cell(1, textProp).assignFrom(view.cell(1, c4_StringProp("none")));
  EXPECT_EQ(view.cell(1, textProp).asText(), std::string(""));
}

// Partial access: a large byte value, read in ranges and in runs.
class CellAccessTest : public ::testing::Test {
 protected:
  // Small values before and after the large one let the tests check that neighbouring rows stay
  // unchanged.
  void SetUp() override {
    view_.setRowCount(3);
    view_.cell(0, bytesProp).setBytes(bytesOf("head"));
    view_.cell(1, bytesProp).setBytes(bytesOf(big_));
    view_.cell(2, bytesProp).setBytes(bytesOf("tail"));
  }
  c4_CellRef cell() { return view_.cell(1, bytesProp); }

  // 20000 bytes; the cases below take 4096 as the segment size, so the value spans several
  // segments.
  const std::string big_ = patternBytes(20000, 4);
  c4_ViewHandle view_;
};

TEST_F(CellAccessTest, ReadsRanges) {
  const struct {
    int offset, length;
    std::string expected;
  } cases[] = {
      {0, 0, big_},
      {100, 50, big_.substr(100, 50)},
      {4090, 20, big_.substr(4090, 20)},  // across a segment boundary
      {19990, 50, big_.substr(19990)},    // cut at the end
      {5000, 0, big_.substr(5000)},       // 0: to the end
      {20000, 0, ""},
      {25000, 5, ""},
      {-1, 5, ""},
      {10, -3, ""},
  };
  // The negative length traces as 10 + (-3) = 7, which is within the value, so length stays -3,
  // fails the length <= 0 check and gives empty bytes; 19990 + 50 is cut to the 10 bytes that
  // remain.
  for (const auto& c : cases) {
    EXPECT_EQ(stringOf(cell().access(c.offset, c.length, false)), c.expected)
        << c.offset << "+" << c.length;
  }
  EXPECT_EQ(stringOf(view_.cell(0, bytesProp).asBytes()), "head");
  EXPECT_EQ(stringOf(view_.cell(2, bytesProp).asBytes()), "tail");
}

TEST_F(CellAccessTest, ReadsRunsWithoutCopying) {
  std::string gathered;
  int runs = 0;
  // Each run may be shorter than asked, so offset advances by the run's size; the ASSERT stops the
  // loop if a run comes back empty.
  for (int offset = 0; offset < static_cast<int>(big_.size()); ++runs) {
    const c4_ByteBuf run = cell().access(offset, 0, true);
    ASSERT_GT(run.size(), 0) << offset;
    gathered += stringOf(run);
    offset += run.size();
  }
  EXPECT_EQ(gathered, big_);
  EXPECT_GE(runs, 1);
  // At most 20000 / 4096 + 2 = 6 runs.
  EXPECT_LE(runs, 20000 / 4096 + 2);
}

// The copying read uses the sequence's scratch buffer; the big value must then survive an insert
// that moves it to row 2 and a removal of "x" and "head" that brings it back to row 0.
TEST_F(CellAccessTest, ValuesSurviveRowChangesAfterAccess) {
  cell().access(0, 10, false);
  view_.insertAt(0, c4_RowValue::of(bytesProp, "x"));
  EXPECT_EQ(stringOf(view_.cell(2, bytesProp).asBytes()), big_);
  view_.removeAt(0, 2);
  EXPECT_EQ(stringOf(view_.cell(0, bytesProp).asBytes()), big_);
  EXPECT_EQ(stringOf(view_.cell(1, bytesProp).asBytes()), "tail");
}

namespace {

// What modify() makes of a value, stated as string operations: the bytes
// replace the value from offset on, the value grows or shrinks by diff
// around the written range, and always grows enough to hold the bytes.
std::string modifiedValue(std::string value, const std::string& bytes,
                          int offset, int diff) {
  // Mirrors planReshape: over is how far the bytes reach past the end, and d is the larger of diff
  // and over.
  const int64_t n = static_cast<int64_t>(bytes.size());
  const int64_t total = static_cast<int64_t>(value.size());
  const int64_t over = offset + n - total;
  const int64_t d = std::max<int64_t>(diff, over);
  // Example {12, "ab", 0} on 10 bytes: over = 4 and d = 4, so the value is padded with zeros to 12
  // bytes, "ab" is appended and d - over = 0 zeros follow, giving 14 bytes.
  if (over > 0) {
    value.resize(static_cast<size_t>(offset), '\0');
    return value + bytes + std::string(static_cast<size_t>(d - over), '\0');
  }
  // Example {2, "abc", -4} on 10 bytes: d = -4, tail = 2 + 3 + 4 = 9, giving base[0..2) + "abc" +
  // base[9..], 6 bytes; with diff 5 instead, tail = 2 and two zeros follow the bytes, giving 15.
  const int64_t tail = offset + n - std::min(d, n);
  return value.substr(0, static_cast<size_t>(offset)) + bytes +
         std::string(static_cast<size_t>(std::max<int64_t>(d - n, 0)), '\0') +
         (tail < total ? value.substr(static_cast<size_t>(tail)) : "");
}

struct ModifyCase {
  int offset;
  const char* bytes;
  int diff;
};

// {5, "", -100} can remove only the 5 bytes after offset 5; for the 10-byte value the 4090 and
// 4094 cases lie past the end and grow it with zeros.
const ModifyCase kModifyCases[] = {
    {8, "WXYZ", 0},  // a 10-byte value becomes 12 bytes
    {0, "ab", 0},        {2, "abc", 5},    {2, "abc", 2},  {2, "abc", -4},
    {2, "", -3},         {5, "", -100},    {12, "ab", 0},  {10, "abc", 0},
    {0, "", 0},          {4, "ab", 3},     {9, "abc", -2}, {4090, "seam", 0},
    {4094, "across", 7}, {4000, "", -200},
};

}  // namespace

TEST(CellRefModify, ChangesValuesInMemoColumnsAndCopies) {
  // Every case runs on a 10-byte and a 9000-byte value, and each result is checked against
  // modifiedValue.
  for (const int size : {10, 9000}) {
    for (const ModifyCase& c : kModifyCases) {
      const std::string base = patternBytes(size, 5);
      // A fresh view for each case, so no case sees another case's result.
      c4_ViewHandle view;
      view.setRowCount(3);
      view.cell(0, bytesProp).setBytes(bytesOf("before"));
      view.cell(1, bytesProp).setBytes(bytesOf(base));
      view.cell(2, bytesProp).setBytes(bytesOf("after"));
      c4_CellRef cell = view.cell(1, bytesProp);
      ASSERT_TRUE(cell.modify(bytesOf(c.bytes), c.offset, c.diff));
      const std::string expected =
          modifiedValue(base, c.bytes, c.offset, c.diff);
      EXPECT_EQ(stringOf(cell.asBytes()), expected)
          << size << ": " << c.offset << " " << c.bytes << " " << c.diff;
      EXPECT_EQ(stringOf(cell.access(0, 0, false)), expected);
      EXPECT_EQ(stringOf(view.cell(0, bytesProp).asBytes()), "before");
      EXPECT_EQ(stringOf(view.cell(2, bytesProp).asBytes()), "after");
    }
  }
}

TEST(CellRefModify, NumbersSubviewsAndBadOffsets) {
  // raw holds the int's bytes in host order, so the expectations hold on either byte order.
  c4_ViewHandle view = viewOfInts(intProp, {0x01020304});
  c4_CellRef number = view.cell(0, intProp);
  const int32_t original = 0x01020304;
  const std::string raw(reinterpret_cast<const char*>(&original), 4);
  EXPECT_EQ(stringOf(number.access(1, 2, false)), raw.substr(1, 2));
  const char low = '\x7f';
  // One byte is changed within the number's 4 bytes; the expected int is rebuilt from the changed
  // bytes.
  ASSERT_TRUE(number.modify(c4_ByteBuf(&low, 1), 0, 0));
  std::string changed = raw;
  changed[0] = low;
  int32_t expected = 0;
  std::memcpy(&expected, changed.data(), 4);
  EXPECT_EQ(number.asInt(), expected);

  EXPECT_FALSE(number.modify(bytesOf("x"), -1, 0));
  c4_CellRef sub = view.cell(0, viewProp);
  sub.setView(viewOfInts(intProp, {1}));
  // Subview columns are refused by both modify() and access(), and the subview keeps its row.
  EXPECT_FALSE(sub.modify(bytesOf("12345678"), 0, 0));
  EXPECT_EQ(sub.access(0, 0, false).size(), 0);
  EXPECT_EQ(intsOf(sub.asView(), intProp), std::vector<int>{1});
}

TEST(CellRefModify, TextsChangeAsCharacters) {
  c4_ViewHandle view = viewOfTexts(textProp, {"abc"});
  c4_CellRef text = view.cell(0, textProp);
  // access() gives 3 bytes because a text's logical size leaves out the NUL.
  EXPECT_EQ(stringOf(text.access(0, 0, false)), "abc");
  // Offset 3 + 2 bytes reaches 2 past the logical end, so 2 bytes are inserted at 3, before the
  // NUL, giving "abcde".
  ASSERT_TRUE(text.modify(bytesOf("de"), 3, 0));
  EXPECT_STREQ(text.asText(), "abcde");
  // n = 1, total = 5 and d = -1: the byte at 2 ('c') is removed, then X is written at 1, giving
  // "aXde".
  ASSERT_TRUE(text.modify(bytesOf("X"), 1, -1));
  EXPECT_STREQ(text.asText(), "aXde");
}

// A cell reference refers to a named property but keeps a copy of a
// temporary one, so it stays usable after the statement that made it;
// copies and assignments keep their own copy too.
TEST(CellRef, OutlivesATemporaryProperty) {
  c4_ViewHandle view;
  view.setRowCount(1);
  view.cell(0, c4_IntProp("kept")).setInt(41);
  // Built from a temporary property, so the cell reference keeps its own copy.
  c4_CellRef ref = view.cell(0, c4_IntProp("kept"));
  EXPECT_EQ(ref.asInt(), 41);
  ref.setInt(42);
  // Lookup by "KEPT" finds the column written as "kept".
  EXPECT_EQ(view.cell(0, c4_IntProp("KEPT")).asInt(), 42);

  c4_CellRef copy = ref;
  c4_CellRef assigned = view.cell(0, intProp);
  {
    c4_CellRef source = c4_CellRef(view.row(0), c4_IntProp("kept"));
    // operator= copies the kept property and repoints to its own copy, so assigned stays valid
    // after source is destroyed.
    assigned = source;
  }
  EXPECT_EQ(copy.asInt(), 42);
  EXPECT_EQ(assigned.asInt(), 42);
  EXPECT_EQ(assigned.property().propName(), "kept");
  // Self-assignment repoints property_ to the object's own kept copy, so the reference stays
  // usable.
  assigned = assigned;
  EXPECT_EQ(assigned.asInt(), 42);

  // A named property is referred to, not copied.
  c4_CellRef named = view.cell(0, intProp);
  EXPECT_EQ(&named.property(), &intProp);
  c4_CellRef namedCopy = named;
  EXPECT_EQ(&namedCopy.property(), &intProp);
  EXPECT_EQ(&copy.property(), &copy.property());
  // Each copy points to its own kept property, never to the source's.
  EXPECT_NE(&copy.property(), &ref.property());

  c4_RowValue row;
  // A row value cell made from a temporary property works the same way.
  c4_CellRef rowCell = row.cell(c4_StringProp("kept_text"));
  rowCell.setText("x");
  EXPECT_STREQ(rowCell.asText(), "x");
}
