// Tests for pairs (c4_ViewHandle::pair, c4_PairViewer): layout, rows past
// the other view's end, writes to the owning view, and inserts and
// removals in both views.

#include "views/viewers/pair_viewer.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

// a belongs only to the left views, c only to the right ones, and b appears on both sides in the
// first two layout tests.
const c4_IntProp a("a");
const c4_IntProp b("b");
const c4_IntProp c("c");

}  // namespace

// b is shared, so the pair shows the left view's b (10, 20) and hides the right's zeros; there are
// only two rows, because the rows are the left view's.
TEST(PairViewer, ShowsRowsSideBySide) {
  const c4_ViewHandle left = intTable({a, b}, {{1, 10}, {2, 20}});
  const c4_ViewHandle right = intTable({b, c}, {{0, 7}, {0, 8}, {0, 9}});
  const c4_ViewHandle pair = left.pair(right);
  EXPECT_EQ(propNamesOf(pair), "a,b,c");
  EXPECT_EQ(intRowsOf(pair, {a, b, c}), (IntRows{{1, 10, 7}, {2, 20, 8}}));
}

// The right view has one row, so rows 1 and 2 show c as 0 and refuse writes to c, while writes to
// a still reach the left view.
TEST(PairViewer, RowsPastTheOtherViewsEndShowDefaultsThere) {
  c4_ViewHandle left = intTable({a}, {{1}, {2}, {3}});
  c4_ViewHandle right = intTable({c}, {{7}});
  c4_ViewHandle pair = left.pair(right);
  EXPECT_EQ(intRowsOf(pair, {a, c}), (IntRows{{1, 7}, {2, 0}, {3, 0}}));
  EXPECT_FALSE(pair.cell(2, c).setInt(5));
  EXPECT_TRUE(pair.cell(2, a).setInt(5));
  EXPECT_EQ(intRowsOf(right, {c}), (IntRows{{7}}));
  EXPECT_EQ(intRowsOf(left, {a}), (IntRows{{1}, {2}, {5}}));
}

// b is in both views, but the left view comes first and owns it, so the right view's b stays 0.
TEST(PairViewer, WritesGoToTheViewThatOwnsTheColumn) {
  c4_ViewHandle left = intTable({a, b}, {{1, 10}});
  c4_ViewHandle right = intTable({b, c}, {{0, 7}});
  c4_ViewHandle pair = left.pair(right);
  EXPECT_TRUE(pair.cell(0, b).setInt(11));
  EXPECT_TRUE(pair.cell(0, c).setInt(8));
  EXPECT_EQ(intRowsOf(left, {a, b}), (IntRows{{1, 11}}));
  EXPECT_EQ(intRowsOf(right, {b, c}), (IntRows{{0, 8}}));
}

// Each view receives only its own property from the row, so neither view gains b; removing 2 rows
// from the pair leaves the right view with 4 - 2 = 2 rows.
TEST(PairViewer, InsertsAndRemovesInBothViews) {
  c4_ViewHandle left = intTable({a}, {{1}, {2}});
  c4_ViewHandle right = intTable({c}, {{7}, {8}});
  c4_ViewHandle pair = left.pair(right);
  c4_RowValue row;
  row.cell(a).setInt(5);
  row.cell(c).setInt(6);
  row.cell(b).setInt(4);  // in neither view: dropped
  EXPECT_TRUE(pair.insertAt(1, row, 2));
  EXPECT_EQ(intRowsOf(pair, {a, c}), (IntRows{{1, 7}, {5, 6}, {5, 6}, {2, 8}}));
  EXPECT_EQ(propNamesOf(left), "a");
  EXPECT_EQ(propNamesOf(right), "c");
  pair.removeAt(0, 2);
  EXPECT_EQ(intRowsOf(pair, {a, c}), (IntRows{{5, 6}, {2, 8}}));
  EXPECT_EQ(right.rowCount(), 2);
}

// Both views have 1 row in common. Inserting at 2 or at -1 is refused, and so are removeAt(1, 1)
// (1 > 1 - 1) and removeAt(0, 2) (2 > 1); neither view changes.
TEST(PairViewer, RowChangesOutsideEitherViewAreRefused) {
  c4_ViewHandle left = intTable({a}, {{1}, {2}, {3}});
  c4_ViewHandle right = intTable({c}, {{7}});
  c4_ViewHandle pair = left.pair(right);
  EXPECT_FALSE(pair.insertAt(2, c4_RowValue::of(a, 9)));
  EXPECT_FALSE(pair.insertAt(-1, c4_RowValue::of(a, 9)));
  pair.removeAt(1, 1);
  pair.removeAt(0, 2);
  EXPECT_EQ(intRowsOf(left, {a}), (IntRows{{1}, {2}, {3}}));
  EXPECT_EQ(intRowsOf(right, {c}), (IntRows{{7}}));
}

// Both sides share one sequence, so sameView() holds and each change is applied once: 3 rows after
// the insert, not 4.
TEST(PairViewer, APairOfAViewWithItselfChangesItOnce) {
  c4_ViewHandle view = intTable({a}, {{1}, {2}});
  c4_ViewHandle pair = view.pair(view);
  EXPECT_TRUE(pair.insertAt(1, c4_RowValue::of(a, 5)));
  EXPECT_EQ(intRowsOf(view, {a}), (IntRows{{1}, {5}, {2}}));
  pair.removeAt(0, 1);
  EXPECT_EQ(intRowsOf(view, {a}), (IntRows{{5}, {2}}));
}
