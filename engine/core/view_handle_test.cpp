// Tests for c4_ViewHandle: sharing, columns, appending and inserting,
// moving rows between tables, compatibility, searching and ordering, and
// the limits of growth.

#include "core/view_handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "testing/test_table.h"
#include "testing/view_fixtures.h"

namespace {

// Shared properties: an integer column, a text column and a subview column.
const c4_IntProp a("a");
const c4_StringProp s("s");
const c4_ViewProp kids("kids");

using Ints = std::vector<int>;
using Texts = std::vector<std::string>;

}  // namespace

TEST(ViewHandle, CopiesShareTheSequenceAndKeepItAlive) {
  c4_ViewHandle first = viewOfInts(a, {1, 2});
  c4_Sequence* seq = first.sequence();
  EXPECT_EQ(seq->useCount(), 1);
  {
    c4_ViewHandle second = first;
    EXPECT_EQ(second.sequence(), seq);
    EXPECT_EQ(seq->useCount(), 2);
    c4_ViewHandle third;
    third = second;
    third = third;
    EXPECT_EQ(seq->useCount(), 3);
  }
  EXPECT_EQ(seq->useCount(), 1);
  c4_ViewHandle other;
  first = other;  // releases and deletes the old sequence (ASan checks)
  // After assignment both handles share other's sequence.
  EXPECT_EQ(first.sequence(), other.sequence());
}

// Even a default handle has a sequence, with no rows and no columns; a handle built from one
// property has exactly that column.
TEST(ViewHandle, NewViewsHaveASequence) {
  c4_ViewHandle empty;
  ASSERT_NE(empty.sequence(), nullptr);
  EXPECT_EQ(empty.rowCount(), 0);
  EXPECT_EQ(empty.propertyCount(), 0);

  c4_ViewHandle one(s);
  EXPECT_EQ(one.rowCount(), 0);
  ASSERT_EQ(one.propertyCount(), 1);
  EXPECT_EQ(one.nthProperty(0).propId(), s.propId());
}

// A name lookup ignores case and gives -1 for an unknown or null name; addProperty returns the
// index of an existing column rather than adding it again, and existing rows read the new column
// as its default.
TEST(ViewHandle, PropertiesAreFoundIgnoringCaseAndAddedOnce) {
  c4_ViewHandle view = viewOfInts(a, {7});
  EXPECT_EQ(view.findProperty("A"), 0);
  EXPECT_EQ(view.findProperty("b"), -1);
  EXPECT_EQ(view.findProperty(nullptr), -1);
  EXPECT_EQ(view.addProperty(a), 0);
  EXPECT_EQ(view.addProperty(s), 1);
  EXPECT_EQ(view.cell(0, s).asText(), std::string(""));

  // clone copies the columns but none of the rows, while withProperty returns a wider copy and
  // leaves the source as it was.
  const c4_ViewHandle clone = view.clone();
  EXPECT_EQ(clone.rowCount(), 0);
  ASSERT_EQ(clone.propertyCount(), 2);
  EXPECT_EQ(clone.nthProperty(1).propId(), s.propId());
  const c4_ViewHandle wider = view.withProperty(kids);
  ASSERT_EQ(wider.propertyCount(), 3);
  EXPECT_EQ(wider.nthProperty(2).typeCode(), 'V');
  EXPECT_EQ(view.propertyCount(), 2);  // the source is unchanged
}

TEST(ViewHandle, CellsByColumnIndex) {
  c4_ViewHandle view = viewOfInts(a, {1, 2});
  const int32_t seven = 7;
  // Cells addressed by column index take raw bytes, here the 4 bytes of an int32 written into row
  // 1.
  view.writeCellAt(1, 0, c4_ByteBuf(&seven, 4));
  c4_ByteBuf value;
  ASSERT_TRUE(view.readCellAt(1, 0, value));
  EXPECT_EQ(value.size(), 4);
  EXPECT_EQ(intsOf(view, a), (Ints{1, 7}));
  // Reads fail for column indexes outside [0, propertyCount()), here 1 and -1 with one column.
  EXPECT_FALSE(view.readCellAt(0, 1, value));
  EXPECT_FALSE(view.readCellAt(0, -1, value));
  view.writeCellAt(0, 3, c4_ByteBuf(&seven, 4));  // ignored
  EXPECT_EQ(view.propertyCount(), 1);
}

TEST(ViewHandle, AppendToEmptyViewReturnsZero) {
  c4_ViewHandle view;
  // append returns the new row's index, which is 0 in an empty view.
  EXPECT_EQ(view.append(c4_RowValue::of(a, 5)), 0);
  EXPECT_EQ(view.rowCount(), 1);
  EXPECT_EQ(view.append(c4_RowValue::of(a, 6)), 1);
  EXPECT_EQ(intsOf(view, a), (Ints{5, 6}));
}

TEST(ViewHandle, SetAtGrowFillsNewRowsWithDefaults) {
  c4_ViewHandle view = viewOfInts(a, {1, 2});
  // Growing from 2 rows to index 5 adds default rows 2 to 4; the row also brings column s, which
  // every other row then reads as "".
  view.setAtGrow(5, c4_RowValue::of(a, 9) + c4_RowValue::of(s, "z"));
  EXPECT_EQ(view.rowCount(), 6);
  EXPECT_EQ(intsOf(view, a), (Ints{1, 2, 0, 0, 0, 9}));
  EXPECT_EQ(textsOf(view, s), (Texts{"", "", "", "", "", "z"}));

  view.setAtGrow(0, c4_RowValue::of(a, 4));  // in range: replaces the row
  EXPECT_EQ(view.rowCount(), 6);
  EXPECT_EQ(view.cell(0, a).asInt(), 4);
  view.setAtGrow(-1, c4_RowValue::of(a, 4));  // ignored
  EXPECT_EQ(view.rowCount(), 6);
}

TEST(ViewHandle, InsertRemoveAndMoveRows) {
  c4_ViewHandle view = viewOfInts(a, {1, 2, 3});
  // Inserts two copies of the row at position 1.
  view.insertAt(1, c4_RowValue::of(a, 8), 2);
  EXPECT_EQ(intsOf(view, a), (Ints{1, 8, 8, 2, 3}));
  view.removeAt(0, 2);
  EXPECT_EQ(intsOf(view, a), (Ints{8, 2, 3}));
  // The target counts positions before the row is removed, so 3 in a 3-row view puts the row last.
  view.moveRow(0, 3);
  EXPECT_EQ(intsOf(view, a), (Ints{2, 3, 8}));
  view.setRowCount(1);
  EXPECT_EQ(intsOf(view, a), (Ints{2}));
}

// Inserting a view into itself inserts its rows as they were before the insertion, e.g. at
// position 1 {1, 2} becomes {1, 1, 2, 2}.
TEST(ViewHandle, InsertViewCopiesRowsAlsoFromItself) {
  const struct {
    int pos;
    Ints expected;
  } cases[] = {
      {0, {1, 2, 1, 2}},
      {1, {1, 1, 2, 2}},
      {2, {1, 2, 1, 2}},
  };
  for (const auto& c : cases) {
    c4_ViewHandle view = viewOfInts(a, {1, 2});
    view.insertViewAt(c.pos, view);
    EXPECT_EQ(intsOf(view, a), c.expected) << "pos " << c.pos;
  }
  c4_ViewHandle view = viewOfInts(a, {1, 2});
  // Columns that only one side has read as defaults in the other side's rows: a is 0 in the
  // inserted rows and s is "" in the old ones.
  view.insertViewAt(1, viewOfTexts(s, {"x", "y"}));
  EXPECT_EQ(intsOf(view, a), (Ints{1, 0, 0, 2}));
  EXPECT_EQ(textsOf(view, s), (Texts{"", "x", "y", ""}));
  view.insertViewAt(0, c4_ViewHandle());
  EXPECT_EQ(view.rowCount(), 4);
}

// relocateRows within one view, against moving a block of a list.
TEST(ViewHandle, RelocateRowsWithinOneView) {
  // A pos of -1 means the end, and a count of -1 means all rows from `from` on; the last five
  // cases move nothing because the target lies inside or at the edge of the block, or the block is
  // empty.
  const struct {
    int from, count, pos;
    const char* expected;
  } cases[] = {
      {0, 2, -1, "CDEAB"}, {3, -1, 0, "DEABC"}, {1, 1, 4, "ACDBE"},
      {4, 1, 0, "EABCD"},  {0, 5, 5, "ABCDE"},  {1, 3, 2, "ABCDE"},
      {1, 2, 3, "ABCDE"},  {2, 0, 0, "ABCDE"},  {0, 1, 1, "ABCDE"},
  };
  for (const auto& c : cases) {
    c4_ViewHandle view = viewOfTexts(s, {"A", "B", "C", "D", "E"});
    c4_ViewHandle same = view;
    EXPECT_TRUE(view.relocateRows(c.from, c.count, same, c.pos));
    std::string order;
    for (const std::string& t : textsOf(view, s)) order += t;
    EXPECT_EQ(order, c.expected) << c.from << " " << c.count << " -> " << c.pos;
  }
  // The three-row case: the first two rows go to the end.
  c4_ViewHandle view = viewOfTexts(s, {"A", "B", "C"});
  c4_ViewHandle same = view;
  view.relocateRows(0, 2, same, -1);
  EXPECT_EQ(textsOf(view, s), (Texts{"C", "A", "B"}));
}

// A table with a text and a subview column, whose rows own subviews.
class RelocateTest : public ::testing::Test {
 protected:
  // Builds a free-standing table whose rows each own a one-row subview holding the length of that
  // row's name, so moved subviews can be told apart by their values.
  c4_ViewHandle table(const std::vector<std::string>& names) {
    c4_ViewHandle view(
        new c4_HandlerSeq(c4_FieldDef::parseRoot("s:S,kids[a:I]")));
    for (const std::string& name : names) {
      const int r = view.append(c4_RowValue::of(s, name.c_str()));
      c4_ViewHandle sub = view.cell(r, kids).asView();
      sub.append(c4_RowValue::of(a, static_cast<int>(name.size())));
    }
    return view;
  }
};

TEST_F(RelocateTest, MovesRowsAndTheirSubviewsToAnotherTable) {
  c4_ViewHandle source = table({"x", "yy", "zzz"});
  c4_ViewHandle dest = table({"p"});
  // Keeps row 1's subview sequence to check, after the move, that dest holds that very sequence.
  c4_Sequence* moved = source.cell(1, kids).asView().sequence();

  // Rows 1 and 2 move to the front of dest, ahead of its only row.
  ASSERT_TRUE(source.relocateRows(1, 2, dest, 0));
  EXPECT_EQ(textsOf(source, s), (Texts{"x"}));
  EXPECT_EQ(textsOf(dest, s), (Texts{"yy", "zzz", "p"}));
  // The subview changed table without being copied.
  EXPECT_EQ(dest.cell(0, kids).asView().sequence(), moved);
  EXPECT_EQ(intsOf(dest.cell(0, kids).asView(), a), (Ints{2}));
  EXPECT_EQ(intsOf(dest.cell(1, kids).asView(), a), (Ints{3}));
  EXPECT_EQ(intsOf(source.cell(0, kids).asView(), a), (Ints{1}));
}

TEST_F(RelocateTest, RefusesOtherLayoutsAndRangesOutside) {
  c4_ViewHandle source = table({"x", "yy"});
  c4_ViewHandle other = viewOfTexts(s, {"p"});
  EXPECT_FALSE(source.relocateRows(0, 1, other, 0));  // other columns
  c4_ViewHandle dest = table({"p"});
  // A refused move leaves both tables as they were, as the last two checks confirm.
  EXPECT_FALSE(source.relocateRows(1, 2, dest, 0));  // past the end
  EXPECT_FALSE(source.relocateRows(-1, 1, dest, 0));
  EXPECT_FALSE(source.relocateRows(0, 1, dest, 2));  // dest has 1 row
  EXPECT_TRUE(source.relocateRows(0, 0, dest, 0));   // nothing to move

  TestTable* plain = new TestTable();  // not a table of handlers
  c4_ViewHandle notATable(plain);
  EXPECT_FALSE(source.relocateRows(0, 1, notATable, 0));
  EXPECT_FALSE(notATable.relocateRows(0, 0, source, 0));
  EXPECT_EQ(textsOf(source, s), (Texts{"x", "yy"}));
  EXPECT_EQ(textsOf(dest, s), (Texts{"p"}));
}

TEST(ViewHandle, CompatibleOnlyWithinOneStorageAndLayout) {
  // Tables a and b have the same layout in one storage; c lacks a column, d has the types swapped,
  // and elsewhere is another storage.
  ViewTestStorage storage("a[x:I,y:S],b[x:I,y:S],c[x:I],d[y:I,x:S]");
  ViewTestStorage elsewhere("a[x:I,y:S]");
  const c4_ViewHandle va = storage.view("a");
  const c4_ViewHandle vb = storage.view("b");
  EXPECT_TRUE(va.isCompatibleWith(vb));
  EXPECT_TRUE(va.isCompatibleWith(va));
  EXPECT_FALSE(va.isCompatibleWith(storage.view("c")));
  EXPECT_FALSE(va.isCompatibleWith(storage.view("d")));
  EXPECT_FALSE(va.isCompatibleWith(elsewhere.view("a")));

  // Free-standing tables belong to no storage.
  c4_ViewHandle free1(new c4_HandlerSeq(c4_FieldDef::parseRoot("x:I,y:S")));
  c4_ViewHandle free2(new c4_HandlerSeq(c4_FieldDef::parseRoot("x:I,y:S")));
  EXPECT_FALSE(free1.isCompatibleWith(free2));
  EXPECT_FALSE(c4_ViewHandle().isCompatibleWith(c4_ViewHandle()));

  // A column beyond the described ones breaks compatibility.
  c4_ViewHandle vb2 = storage.view("b");
  // vb2 is a second handle on table b, given a column that the storage's layout does not list.
  vb2.addProperty(c4_IntProp("extra"));
  EXPECT_FALSE(va.isCompatibleWith(vb2));
}

TEST(ViewHandle, IndexOfKnowsOnlyOwnRows) {
  const c4_ViewHandle view = viewOfInts(a, {1, 2, 3});
  const c4_ViewHandle other = viewOfInts(a, {1, 2, 3});
  // indexOf finds rows only in the handle's own sequence; an equal row of another view gives -1.
  EXPECT_EQ(view.indexOf(view.row(2)), 2);
  EXPECT_EQ(view.indexOf(other.row(2)), -1);
  int start = 0;
  int count = 3;
  // Here narrowSearch returns 0 and leaves start and count as they were.
  EXPECT_EQ(view.narrowSearch(view.row(0), start, count), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(count, 3);
}

TEST(ViewHandle, FindComparesOnlyTheKeysPropertiesIgnoringCase) {
  const c4_IntProp age("age");
  c4_ViewHandle view;
  const struct {
    const char* name;
    int age;
  } rows[] = {{"bob", 30}, {"alice", 25}, {"ALICE", 40}, {"carl", 0}};
  for (const auto& r : rows)
    view.append(c4_RowValue::of(s, r.name) + c4_RowValue::of(age, r.age));

  const c4_StringProp nick("nick");
  const struct {
    c4_RowValue key;
    int start;
    int expected;
  } cases[] = {
      {c4_RowValue::of(s, "ALICE"), 0, 1},
      {c4_RowValue::of(s, "alice"), 2, 2},
      {c4_RowValue::of(s, "alice"), 3, -1},
      {c4_RowValue::of(s, "alice") + c4_RowValue::of(age, 40), 0, 2},
      {c4_RowValue::of(age, 0), 0, 3},
      {c4_RowValue::of(s, "dora"), 0, -1},
      {c4_RowValue::of(nick, ""), 0, 0},  // missing here: the default
      {c4_RowValue::of(nick, "x"), 0, -1},
      {c4_RowValue(), 1, 1},               // no properties: any row
      {c4_RowValue::of(s, "bob"), -5, 0},  // a negative start counts as 0
      {c4_RowValue::of(s, "bob"), 9, -1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(view.find(cases[i].key, cases[i].start), cases[i].expected)
        << "case " << i;
  EXPECT_EQ(c4_ViewHandle().find(c4_RowValue::of(s, "bob")), -1);
}

TEST(ViewHandle, SearchAndLocateOnSortedRows) {
  // search returns the first row that does not order before the key; locate returns how many rows
  // equal it and sets position to that same first row, e.g. key 3 gives search 1, count 2,
  // position 1, and key 4 gives 3, 0, 3.
  const c4_ViewHandle view = viewOfInts(a, {1, 3, 3, 5});
  const struct {
    int key;
    int search;
    int count;
    int position;
  } cases[] = {
      {0, 0, 0, 0},  // before the first row
      {1, 0, 1, 0}, {3, 1, 2, 1}, {4, 3, 0, 3},
      {5, 3, 1, 3}, {9, 4, 0, 4},  // after the last row
  };
  for (const auto& c : cases) {
    const c4_RowValue key = c4_RowValue::of(a, c.key);
    EXPECT_EQ(view.search(key), c.search) << "key " << c.key;
    int position = -7;
    EXPECT_EQ(view.locate(key, &position), c.count) << "key " << c.key;
    EXPECT_EQ(position, c.position) << "key " << c.key;
    EXPECT_EQ(view.locate(key), c.count) << "key " << c.key;
  }
  int position = -7;
  // In an empty view both give 0, and position is still set, to 0.
  EXPECT_EQ(c4_ViewHandle(a).search(c4_RowValue::of(a, 1)), 0);
  EXPECT_EQ(c4_ViewHandle(a).locate(c4_RowValue::of(a, 1), &position), 0);
  EXPECT_EQ(position, 0);
}

// search orders over the view's properties, locate over the key's.
TEST(ViewHandle, SearchUsesViewPropertiesLocateUsesKeyProperties) {
  c4_ViewHandle view;
  const struct {
    int a;
    const char* s;
  } rows[] = {{1, "b"}, {3, "a"}, {3, "C"}, {3, "d"}, {4, "a"}};
  for (const auto& r : rows)
    view.append(c4_RowValue::of(a, r.a) + c4_RowValue::of(s, r.s));

  // The key lacks s, which then compares as "": (3, "") is before (3, a).
  EXPECT_EQ(view.search(c4_RowValue::of(a, 3)), 1);
  // c equals row 2's C ignoring case, so search stops there; e orders after all rows with a = 3
  // and lands at row 4.
  EXPECT_EQ(view.search(c4_RowValue::of(a, 3) + c4_RowValue::of(s, "c")), 2);
  EXPECT_EQ(view.search(c4_RowValue::of(a, 3) + c4_RowValue::of(s, "e")), 4);
  int position = 0;
  // locate compares only a, which the key holds, so three rows match from position 1 on.
  EXPECT_EQ(view.locate(c4_RowValue::of(a, 3), &position), 3);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(
      view.locate(c4_RowValue::of(a, 3) + c4_RowValue::of(s, "c"), &position),
      1);
  EXPECT_EQ(position, 2);
}

TEST(ViewHandle, CompareOrdersRowByRowThenByLength) {
  // Views compare row by row; the first differing row decides, and when one view runs out first
  // the shorter one orders first, e.g. {2} after {1, 9}, and {1, 2} before {1, 2, 3}.
  const struct {
    Ints left, right;
    int expected;
  } cases[] = {
      {{1, 2}, {1, 2, 3}, -1}, {{1, 3}, {1, 2, 3}, 1},
      {{1, 2}, {1, 2}, 0},     {{}, {}, 0},
      {{}, {1}, -1},           {{2}, {1, 9}, 1},
  };
  for (const auto& c : cases) {
    const c4_ViewHandle left = viewOfInts(a, c.left);
    EXPECT_EQ(left.compare(viewOfInts(a, c.right)), c.expected);
    EXPECT_EQ(viewOfInts(a, c.right).compare(left), -c.expected);
    EXPECT_EQ(left.compare(left), 0);
  }
  // Texts order ignoring case.
  EXPECT_EQ(viewOfTexts(s, {"abc"}).compare(viewOfTexts(s, {"ABC"})), 0);
}

// Typed ordering. Each case lists a type's values in ascending order with
// a rank each (equal ranks compare equal); NaN compares after everything,
// itself included. Row comparisons, bisection and linear search, which
// read the rows' values in place, must agree with these ranks and with
// the handler's own comparison, which copies both values first.
namespace {

// A raw cell value with its expected rank in its type's ordering.
struct TypedValue {
  c4_ByteBuf bytes;  // owned
  int rank;          // -1: NaN
};

template <typename T>
TypedValue typed(T v, int rank) {
  // Copies the value's raw bytes: 4 for int32_t and float, 8 for int64_t and double.
  return {c4_ByteBuf(&v, sizeof v, true), rank};
}

TypedValue text(const char* t, int rank) {
  // The stored bytes include the terminating NUL.
  return {c4_ByteBuf(t, static_cast<int>(std::strlen(t)) + 1, true), rank};
}

int expectedOrder(const TypedValue& x, const TypedValue& y) {
  // Any comparison with NaN on either side gives 1, NaN against NaN included; otherwise the result
  // is the sign of the rank difference, e.g. ranks 3 and 5 give -1.
  if (x.rank < 0 || y.rank < 0) return 1;
  return (x.rank > y.rank) - (x.rank < y.rank);
}

// Maps any compare result to -1, 0 or 1 so it can match expectedOrder.
int sign(int d) { return (d > 0) - (d < 0); }

struct TypedCase {
  char type;
  std::vector<TypedValue> values;  // ascending; the first equals the default
};

std::vector<TypedCase> typedCases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each list starts with the type's default, ranked among the rest, e.g. int 0 has rank 2 between
  // -1 and 1; -0.0 shares the rank of 0.0, and texts that differ only in case share a rank.
  return {
      {'I',
       {typed<int32_t>(0, 2), typed<int32_t>(INT32_MIN, 0),
        typed<int32_t>(-1, 1), typed<int32_t>(1, 3), typed<int32_t>(127, 4),
        typed<int32_t>(128, 5), typed<int32_t>(70000, 6),
        typed<int32_t>(INT32_MAX, 7)}},
      {'L',
       {typed<int64_t>(0, 2), typed<int64_t>(INT64_MIN, 0),
        typed<int64_t>(-(int64_t{1} << 32), 1), typed<int64_t>(0xffffffff, 3),
        typed<int64_t>(int64_t{1} << 32, 4), typed<int64_t>(INT64_MAX, 5)}},
      {'F',
       {typed<float>(0.0f, 2), typed<float>(-inf, 0), typed<float>(-1.5f, 1),
        typed<float>(-0.0f, 2), typed<float>(1e-30f, 3), typed<float>(3.5f, 4),
        typed<float>(static_cast<float>(nan), -1)}},
      {'D',
       {typed<double>(0.0, 3), typed<double>(-inf, 0), typed<double>(-1e300, 1),
        typed<double>(-1.5, 2), typed<double>(-0.0, 3),
        typed<double>(5e-324, 4), typed<double>(2.25, 5), typed<double>(inf, 6),
        typed<double>(nan, -1)}},
      {'S',
       {text("", 0), text("a", 1), text("A", 1), text("ab", 2), text("aB", 2),
        text("b", 3), text("Zebra", 4), text("zEBRA", 4),
        text("\xe9t\xe9", 5)}},
  };
}

// A view of one column of the case's type holding every value.
c4_ViewHandle typedView(const c4_Prop& prop, const TypedCase& c) {
  c4_ViewHandle view(prop);
  // Rows are created first with default values and then overwritten cell by cell with the case's
  // bytes.
  view.setRowCount(static_cast<int>(c.values.size()));
  for (size_t r = 0; r < c.values.size(); ++r)
    view.cell(static_cast<int>(r), prop).write(c.values[r].bytes);
  return view;
}

}  // namespace

TEST(ViewHandleTypedOrder, RowComparisonsAgreeWithTheTypeOrdering) {
  for (const TypedCase& c : typedCases()) {
    // A one-column property of the case's type code.
    const c4_Prop prop(c.type, "typed");
    const c4_ViewHandle view = typedView(prop, c);
    c4_Handler* handler = view.sequence()->handlerAt(0);
    for (size_t i = 0; i < c.values.size(); ++i) {
      for (size_t j = 0; j < c.values.size(); ++j) {
        const TypedValue& x = c.values[i];
        const TypedValue& y = c.values[j];
        c4_RowValue key;
        // The key also holds a property that the view does not have; the expected results depend
        // only on prop, so that extra property must not affect the comparison.
        key.cell(c4_IntProp("typed_extra")).setInt(-5);  // not in the view
        key.cell(prop).write(y.bytes);
        const int row = static_cast<int>(i);
        EXPECT_EQ(sign(view.sequence()->compareRow(row, key)),
                  expectedOrder(x, y))
            << c.type << " " << i << " vs " << j;
        // The handler compares row i against the raw bytes of value j.
        EXPECT_EQ(sign(handler->compareValue(row, y.bytes)),
                  expectedOrder(x, y))
            << c.type << " " << i << " vs " << j;
        // Two rows of one column, which share one scratch area.
        EXPECT_EQ(sign(view.sequence()->compareRow(
                      row, view.row(static_cast<int>(j)))),
                  expectedOrder(x, y))
            << c.type << " " << i << " vs row " << j;
      }
      // A key without the property compares as the default, values[0].
      EXPECT_EQ(
          sign(view.sequence()->compareRow(static_cast<int>(i), c4_RowValue())),
          expectedOrder(c.values[i], c.values[0]))
          << c.type << " " << i << " vs absent";
    }
  }
}

TEST(ViewHandleTypedOrder, SearchesAgreeWithTheTypeOrdering) {
  for (const TypedCase& c : typedCases()) {
    // NaN does not order, so bisection is tried on the other values.
    TypedCase sorted{c.type, {}};
    // NaN has no place in the order, so it is left out of the sorted view, but it is still tried
    // as a key below.
    for (const TypedValue& v : c.values)
      if (v.rank >= 0) sorted.values.push_back(v);
    // Stable sorting by rank places equal-rank values next to each other, so each rank forms one
    // block for bisection.
    std::stable_sort(sorted.values.begin(), sorted.values.end(),
                     [](const TypedValue& x, const TypedValue& y) {
                       return x.rank < y.rank;
                     });
    const c4_Prop prop(c.type, "typed");
    const c4_ViewHandle view = typedView(prop, sorted);
    const int n = view.rowCount();
    for (const TypedValue& key : c.values) {
      c4_RowValue keyRow;
      keyRow.cell(prop).write(key.bytes);
      int below = 0;  // rows ordering before the key
      int equal = 0;
      int first = -1;
      // A linear pass with expectedOrder gives the reference counts; for a NaN key every row
      // compares as 1, so below and equal stay 0 and first stays -1.
      for (int r = 0; r < n; ++r) {
        const int d = expectedOrder(sorted.values[static_cast<size_t>(r)], key);
        below += d < 0;
        equal += d == 0;
        if (d == 0 && first < 0) first = r;
      }
      // For a NaN key search must give 0 and find -1; locate is checked only for keys that order.
      EXPECT_EQ(view.search(keyRow), key.rank < 0 ? 0 : below) << c.type;
      EXPECT_EQ(view.find(keyRow), first) << c.type;
      if (key.rank >= 0) {
        EXPECT_EQ(view.locate(keyRow), equal) << c.type;
      }
    }
  }
}

// An all-zero integer column keeps no bytes (width 0); its rows still
// order as zeros.
TEST(ViewHandleTypedOrder, ZeroWidthColumnsOrderAsZeros) {
  const c4_ViewHandle view = viewOfInts(a, {0, 0, 0});
  const struct {
    int key;
    int order;  // of every row against the key
    int search;
  } cases[] = {{-1, 1, 0}, {0, 0, 0}, {1, -1, 3}};
  for (const auto& c : cases) {
    const c4_RowValue key = c4_RowValue::of(a, c.key);
    for (int r = 0; r < view.rowCount(); ++r)
      EXPECT_EQ(sign(view.sequence()->compareRow(r, key)), c.order) << c.key;
    EXPECT_EQ(view.search(key), c.search) << c.key;
    EXPECT_EQ(view.find(key), c.order == 0 ? 0 : -1) << c.key;
  }
}

// --- Limits ---

namespace {

// A view's rows as text: the row count, then row 0's and the last row's
// cells, enough to see any change the limit cases could make.
std::string fingerprint(const c4_ViewHandle& view) {
  std::string out = std::to_string(view.rowCount());
  // For an empty view last is -1, and the row >= 0 guard skips both passes; a one-row view lists
  // row 0 twice.
  const int last = view.rowCount() - 1;
  for (int row : {0, last}) {
    for (int c = 0; c < view.propertyCount() && row >= 0; ++c) {
      c4_ByteBuf cell;
      // A cell that cannot be read leaves cell empty and adds just a space.
      view.readCellAt(row, c, cell);
      out += " " + std::string(reinterpret_cast<const char*>(cell.data()),
                               size_t(cell.size()));
    }
  }
  return out;
}

}  // namespace

// Growth and values that a column (just under 2 GiB) or a view (INT_MAX
// rows) cannot hold are refused whole, before anything changes, and
// reported by the result; every count here is refused before memory is
// taken. Rows at width 0 cost no bytes, so the views start large.
TEST(ViewHandle, GrowthAndValuesPastTheLimitsAreRefusedBeforeAnyChange) {
  const c4_Prop longs('L', "l");
  const c4_Prop doubles('D', "d");
  const c4_BytesProp bytes("b");
  const c4_ByteBuf kilobyte(std::string(1000, 'k').data(), 1000, true);
  const struct {
    const char* name;
    std::function<c4_ViewHandle()> make;
    std::function<bool(c4_ViewHandle&)> change;
  } cases[] = {
      {"a long view grown past 2 GiB",
       [&] {
         c4_ViewHandle v;
         v.append(c4_RowValue::of(longs, 7));
         return v;
       },
       [](c4_ViewHandle& v) { return v.setRowCount(268435456); }},
      {"a 32-bit value in 600 million rows",
       [&] {
         c4_ViewHandle v = viewOfInts(a, {0});
         v.setRowCount(600000000);
         return v;
       },
       [](c4_ViewHandle& v) { return v.cell(5, a).setInt(100000); }},
      {"a double in 300 million rows",
       [&] {
         c4_ViewHandle v(doubles);
         v.setRowCount(300000000);
         return v;
       },
       [&](c4_ViewHandle& v) { return v.cell(5, doubles).setDouble(1.5); }},
      {"three million copies of a kilobyte",
       [&] { return c4_ViewHandle(bytes); },
       [&](c4_ViewHandle& v) {
         c4_RowValue row;
         row.cell(bytes).setBytes(kilobyte);
         // 3,000,000 rows of 1000 bytes need 3 billion bytes in the bytes column.
         return v.insertAt(0, row, 3000000);
       }},
      {"a row past INT_MAX rows",
       [&] {
         c4_ViewHandle v = viewOfTexts(s, {"x"});
         v.setRowCount(INT_MAX);
         return v;
       },
       [&](c4_ViewHandle& v) {
         // The view already holds INT_MAX rows, so one more cannot be counted; append reports the
         // refusal as a negative index.
         return v.append(c4_RowValue::of(s, "y")) >= 0;
       }},
      {"setting past the end a row that grows the view too far",
       [&] {
         c4_ViewHandle v;
         v.append(c4_RowValue::of(longs, 7));
         return v;
       },
       [&](c4_ViewHandle& v) {
         // Storing at index 268435455 would make 268435456 rows of 8-byte longs, past the column
         // limit.
         return v.setAtGrow(268435455, c4_RowValue::of(longs, 8));
       }},
  };
  for (const auto& c : cases) {
    c4_ViewHandle view = c.make();
    const std::string before = fingerprint(view);
    EXPECT_FALSE(c.change(view)) << c.name;
    // Comparing fingerprints shows that the refused change left the row count and the first and
    // last rows exactly as they were.
    EXPECT_EQ(fingerprint(view), before) << c.name;
  }
}
