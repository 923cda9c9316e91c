// Tests for slices (c4_ViewHandle::slice, c4_SliceViewer): which rows a
// slice shows for every kind of bounds and step, that it follows its
// source, and what writes, inserts and removals through it do.

#include "views/viewers/slice_viewer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

// The one column of every source here; s is a property no source has.
const c4_IntProp a("a");
const c4_StringProp s("s");

using Ints = std::vector<int>;

// Rows 0..n-1 holding their own index.
c4_ViewHandle numbers(int n) {
  Ints values;
  for (int i = 0; i < n; ++i) values.push_back(i);
  return viewOfInts(a, values);
}

}  // namespace

TEST(SliceViewer, ShowsTheRowsTheBoundsAndStepSelect) {
  struct Case {
    int first, limit, step;
    Ints rows;
  };
  // Worked counts: first 2 with step -3 covers [2, 10), (3 + 10 - 2 - 1) / 3 = 3 rows, shown last
  // first as 8, 5, 2; a step of INT_MIN has magnitude 2^31, so from first 1 only row 1 fits; first
  // INT_MAX gives an empty span; limit INT_MAX is clipped to 10, and step 3 then gives (3 + 10 -
  // 1) / 3 = 4 rows.
  const Case cases[] = {
      {2, -1, 3, {2, 5, 8}},
      {2, -1, -3, {8, 5, 2}},
      {5, 3, 1, {}},  // limit before first
      {0, -1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {3, 7, 1, {3, 4, 5, 6}},
      {3, 7, 2, {3, 5}},
      {3, 7, -2, {5, 3}},
      {0, 10, 10, {0}},
      {9, -1, 4, {9}},
      {10, -1, 1, {}},         // first at the end
      {12, -1, 1, {}},         // first past the end
      {7, 100, 1, {7, 8, 9}},  // limit past the end is clipped
      {7, 100, -1, {9, 8, 7}},
      {-3, 2, 1, {0, 1}},  // a negative first starts at 0
      {0, -1, 0, {}},      // step 0: no rows
      {4, 8, 0, {}},
      {1, -1, INT_MAX, {1}},
      {1, -1, INT_MIN, {1}},
      {INT_MAX, -1, 1, {}},
      {0, INT_MAX, 3, {0, 3, 6, 9}},
  };
  const c4_ViewHandle source = numbers(10);
  for (const Case& c : cases) {
    SCOPED_TRACE("slice " + std::to_string(c.first) + " " +
                 std::to_string(c.limit) + " " + std::to_string(c.step));
    const c4_ViewHandle slice = source.slice(c.first, c.limit, c.step);
    EXPECT_EQ(propNamesOf(slice), "a");
    EXPECT_EQ(intsOf(slice, a), c.rows);
    // Rows outside the slice read as defaults, whatever they would map to.
    EXPECT_EQ(slice.cell(-1, a).asInt(), 0);
    // The row count is one past the last row, so this read also falls outside the slice.
    EXPECT_EQ(slice.cell(slice.rowCount(), a).asInt(), 0);
  }
}

TEST(SliceViewer, FollowsItsSourceAsItGrowsAndShrinks) {
  c4_ViewHandle source = numbers(4);
  // open's end follows the source's row count; bounded stops at 6 but is clipped to the 4 rows
  // there now, covering [1, 4) shown in reverse.
  const c4_ViewHandle open = source.slice(1, -1, 2);
  const c4_ViewHandle bounded = source.slice(1, 6, -1);
  EXPECT_EQ(intsOf(open, a), (Ints{1, 3}));
  EXPECT_EQ(intsOf(bounded, a), (Ints{3, 2, 1}));
  // With 8 rows open covers [1, 8) at step 2, giving 1, 3, 5, 7; bounded reaches its limit of 6,
  // giving rows 1 to 5 reversed.
  for (int i = 4; i < 8; ++i) source.append(c4_RowValue::of(a, i));
  EXPECT_EQ(intsOf(open, a), (Ints{1, 3, 5, 7}));
  EXPECT_EQ(intsOf(bounded, a), (Ints{5, 4, 3, 2, 1}));
  // Removing rows 2 to 6 leaves values 0, 1, 7; both spans shrink to [1, 3), so open shows 1 and
  // bounded shows 7, 1.
  source.removeAt(2, 5);
  EXPECT_EQ(intsOf(open, a), (Ints{1}));
  EXPECT_EQ(intsOf(bounded, a), (Ints{7, 1}));
  // With no rows both spans are [1, 1) and empty, so row 1 of bounded reads as a default.
  source.setRowCount(0);
  EXPECT_EQ(open.rowCount(), 0);
  EXPECT_EQ(bounded.cell(1, a).asInt(), 0);
}

TEST(SliceViewer, WritesReachTheMappedSourceRow) {
  c4_ViewHandle source = numbers(10);
  c4_ViewHandle slice = source.slice(2, -1, -3);  // 8, 5, 2
  // Slice row 1 is source row 5 in the reversed order 8, 5, 2.
  EXPECT_TRUE(slice.cell(1, a).setInt(50));
  EXPECT_EQ(source.cell(5, a).asInt(), 50);
}

TEST(SliceViewer, RefusedWritesChangeNothing) {
  struct Case {
    const char* what;
    int first, limit, step;
    int row;
  };
  // In the last case the slice covers [8, 10), two rows, so row 2 lies past it even though the
  // limit is 20.
  const Case cases[] = {
      {"step 0", 0, -1, 0, 0},
      {"row past the slice", 0, 4, 1, 4},
      {"negative row", 0, 4, 1, -1},
      {"row past the source", 8, 20, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c4_ViewHandle source = numbers(10);
    c4_ViewHandle slice = source.slice(c.first, c.limit, c.step);
    EXPECT_FALSE(slice.cell(c.row, a).setInt(99));
    // Compared with a fresh numbers(10), so a change to any source row would show.
    EXPECT_EQ(intsOf(source, a), intsOf(numbers(10), a));
  }
}

TEST(SliceViewer, APropertyTheSourceLacksIsNotAddedByAWrite) {
  c4_ViewHandle source = numbers(3);
  c4_ViewHandle slice = source.slice(0);
  // s is not a column of the source, so the write fails and the source keeps its single column.
  EXPECT_FALSE(slice.cell(0, s).setText("x"));
  EXPECT_EQ(source.propertyCount(), 1);
}

TEST(SliceViewer, StepOneSlicesInsertAndRemoveMovingTheirLimit) {
  c4_ViewHandle source = numbers(10);
  c4_ViewHandle slice = source.slice(2, 5);  // 2, 3, 4
  // Inserts at source position 2 + 1 = 3 and moves the limit from 5 to 7, so the slice, now [2,
  // 7), shows both new rows and the old 3 and 4.
  EXPECT_TRUE(slice.insertAt(1, c4_RowValue::of(a, 77), 2));
  EXPECT_EQ(intsOf(slice, a), (Ints{2, 77, 77, 3, 4}));
  EXPECT_EQ(source.rowCount(), 12);
  // Slice rows 3 and 4 are source rows 5 and 6 (values 3 and 4); they go, and the limit returns to
  // 5.
  slice.removeAt(3, 2);
  EXPECT_EQ(intsOf(slice, a), (Ints{2, 77, 77}));
  EXPECT_EQ(intsOf(source, a), (Ints{0, 1, 2, 77, 77, 5, 6, 7, 8, 9}));

  // Appending to an open slice appends to the source; properties the
  // source lacks are left out.
  c4_ViewHandle tail = source.slice(8);
  c4_RowValue row;
  row.cell(a).setInt(10);
  row.cell(s).setText("dropped");
  // tail has two rows, 8 and 9, so the new row is at its position 2, source position 10; the row's
  // s value is not carried into the source.
  EXPECT_EQ(tail.append(row), 2);
  EXPECT_EQ(intsOf(tail, a), (Ints{8, 9, 10}));
  EXPECT_EQ(propNamesOf(source), "a");
}

TEST(SliceViewer, InsertingOneOfItsOwnRowsCopiesItFirst) {
  c4_ViewHandle source = numbers(5);
  c4_ViewHandle slice = source.slice(1, 4);  // 1, 2, 3
  // slice.row(2) is source row 3 (value 3); inserting two rows at source position 1 shifts it to
  // row 5, so the row is copied first and both new rows hold 3.
  EXPECT_TRUE(slice.insertAt(0, slice.row(2), 2));
  // The limit moves from 4 to 6, so the slice becomes [1, 6): 3, 3, 1, 2, 3.
  EXPECT_EQ(intsOf(slice, a), (Ints{3, 3, 1, 2, 3}));
}

TEST(SliceViewer, RefusedRowChangesChangeNothing) {
  struct Case {
    const char* what;
    int first, limit, step;
    int pos, count;
  };
  const Case cases[] = {
      {"step 2", 0, -1, 2, 0, 1},
      {"step -1", 0, -1, -1, 0, 1},
      {"step 0", 0, -1, 0, 0, 1},
      {"position past the slice", 2, 5, 1, 4, 1},
      {"negative position", 2, 5, 1, -1, 1},
      {"negative count", 2, 5, 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c4_ViewHandle source = numbers(10);
    c4_ViewHandle slice = source.slice(c.first, c.limit, c.step);
    const Ints before = intsOf(slice, a);
    EXPECT_FALSE(slice.insertAt(c.pos, c4_RowValue::of(a, 99), c.count));
    // The same refusal holds one level down, on the sequence's insertRowsAt with an empty row
    // value.
    EXPECT_FALSE(slice.sequence()->insertRowsAt(c.pos, c4_RowValue(), c.count));
    // removeAt returns nothing, so only the unchanged contents below show that it was refused.
    slice.removeAt(c.pos, c.count);
    EXPECT_EQ(intsOf(source, a), intsOf(numbers(10), a));
    EXPECT_EQ(intsOf(slice, a), before);
  }
  // Removing past the slice's end is refused too.
  c4_ViewHandle source = numbers(10);
  // slice(2, 5) has 3 rows; removing 3 from position 1 would need 4, so count > rowCount - pos
  // refuses it.
  source.slice(2, 5).removeAt(1, 3);
  EXPECT_EQ(source.rowCount(), 10);
}
