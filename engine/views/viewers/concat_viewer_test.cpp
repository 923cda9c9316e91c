// Tests for concatenations (c4_ViewHandle::concat, c4_ConcatViewer): rows
// of both views through the first one's properties, writes to the view
// that holds the row, refused changes.

#include "views/viewers/concat_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

const c4_IntProp a("a");
const c4_IntProp b("b");
const c4_IntProp c("c");

}  // namespace

TEST(ConcatViewer, ShowsBothViewsThroughTheFirstOnesProperties) {
  const c4_ViewHandle first = intTable({a, b}, {{1, 10}, {2, 20}});
  // The second view's a is its second column, but it is matched by property, so its row shows a =
  // 3, and b shows the default 0; c is not a column of the concatenation and reads 0 in every row.
  const c4_ViewHandle second = intTable({c, a}, {{9, 3}});  // lacks b
  const c4_ViewHandle both = first.concat(second);
  EXPECT_EQ(propNamesOf(both), "a,b");
  EXPECT_EQ(intRowsOf(both, {a, b, c}),
            (IntRows{{1, 10, 0}, {2, 20, 0}, {3, 0, 0}}));
}

TEST(ConcatViewer, FollowsBothViews) {
  c4_ViewHandle first = viewOfInts(a, {1});
  c4_ViewHandle second = viewOfInts(a, {2});
  const c4_ViewHandle both = first.concat(second);
  // The parent's count is read on each access, so the second view's row moves from index 1 to 2.
  first.append(c4_RowValue::of(a, 3));
  EXPECT_EQ(intsOf(both, a), (std::vector<int>{1, 3, 2}));
  first.setRowCount(0);
  EXPECT_EQ(intsOf(both, a), (std::vector<int>{2}));
}

TEST(ConcatViewer, WritesGoToTheViewHoldingTheRow) {
  c4_ViewHandle first = intTable({a, b}, {{1, 10}});
  c4_ViewHandle second = intTable({a}, {{2}});
  c4_ViewHandle both = first.concat(second);
  EXPECT_TRUE(both.cell(0, a).setInt(5));
  EXPECT_TRUE(both.cell(1, a).setInt(6));
  // b is a column of the concatenation, but the second view has no b to write to.
  EXPECT_FALSE(both.cell(1, b).setInt(7));  // the second view lacks b
  // Row 2 maps to row 1 of the second view, which holds only one row.
  EXPECT_FALSE(both.cell(2, a).setInt(8));  // past both
  EXPECT_EQ(intRowsOf(first, {a, b}), (IntRows{{5, 10}}));
  EXPECT_EQ(propNamesOf(second), "a");
  EXPECT_EQ(intRowsOf(second, {a}), (IntRows{{6}}));
}

TEST(ConcatViewer, RowsCannotBeInsertedOrRemoved) {
  c4_ViewHandle first = viewOfInts(a, {1});
  c4_ViewHandle second = viewOfInts(a, {2});
  c4_ViewHandle both = first.concat(second);
  EXPECT_FALSE(both.insertAt(1, c4_RowValue::of(a, 3)));
  // Removing has no effect; both rows remain.
  both.removeAt(0, 2);
  EXPECT_EQ(intsOf(both, a), (std::vector<int>{1, 2}));
}
