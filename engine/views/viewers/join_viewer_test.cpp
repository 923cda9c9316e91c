// Tests for joins (c4_ViewHandle::join, c4_JoinViewer): matches of
// repeated keys on both sides, inner and outer joins, keys that one side
// lacks or holds in another type, snapshots whose sources shrink, and
// refused changes.

#include "views/viewers/join_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

// Four integer properties: k and j serve as keys, a is given only to the first view and b only to
// the other, so the joins below gain b as their one extra column.
const c4_IntProp k("k");
const c4_IntProp j("j");
const c4_IntProp a("a");
const c4_IntProp b("b");

}  // namespace

TEST(JoinViewer, MatchesRowsWithEqualKeys) {
  struct Case {
    const char* what;
    IntRows left;   // k, j, a
    IntRows right;  // k, j, b
    std::vector<c4_Prop> keys;
    bool outer;
    IntRows rows;  // k, j, a, b
  };
  // Sorted on k, left reads 1, 2 (20), 2 (21), 3 and right reads 1, 2 (200), 2 (201), 4. Each left
  // row with k of 2 is paired with both right rows with k of 2, which gives five inner rows.
  // Left's 3 has no match and appears only when outer is set, with b at its default 0. Right's 4
  // never appears.
  const IntRows left = {{2, 0, 20}, {1, 0, 10}, {3, 0, 30}, {2, 0, 21}};
  const IntRows right = {{2, 0, 200}, {4, 0, 400}, {2, 0, 201}, {1, 0, 100}};
  // In the third case the second left row has the same keys as the first, so merge copies the
  // first row's two matches instead of searching again. In "two keys", (1, 1) has no partner, so
  // the outer join keeps it with b at 0. With no keys, every comparison is equal, so each left row
  // pairs with every right row.
  const Case cases[] = {
      {"inner: repeated keys on both sides",
       left,
       right,
       {k},
       false,
       {{1, 0, 10, 100},
        {2, 0, 20, 200},
        {2, 0, 20, 201},
        {2, 0, 21, 200},
        {2, 0, 21, 201}}},
      {"outer keeps rows without a match",
       left,
       right,
       {k},
       true,
       {{1, 0, 10, 100},
        {2, 0, 20, 200},
        {2, 0, 20, 201},
        {2, 0, 21, 200},
        {2, 0, 21, 201},
        {3, 0, 30, 0}}},
      {"equal rows repeat the same matches",
       {{5, 0, 1}, {5, 0, 1}},
       {{5, 0, 7}, {5, 0, 8}},
       {k},
       false,
       {{5, 0, 1, 7}, {5, 0, 1, 8}, {5, 0, 1, 7}, {5, 0, 1, 8}}},
      {"two keys",
       {{1, 1, 11}, {1, 2, 12}},
       {{1, 2, 120}, {1, 3, 130}},
       {k, j},
       true,
       {{1, 1, 11, 0}, {1, 2, 12, 120}}},
      {"an empty other view, inner", left, {}, {k}, false, {}},
      {"an empty other view, outer",
       {{2, 0, 20}, {1, 0, 10}},
       {},
       {k},
       true,
       {{1, 0, 10, 0}, {2, 0, 20, 0}}},
      {"no keys: every row matches",
       {{1, 0, 10}, {2, 0, 20}},
       {{3, 0, 30}, {4, 0, 40}},
       {},
       false,
       {{1, 0, 10, 30}, {1, 0, 10, 40}, {2, 0, 20, 30}, {2, 0, 20, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const c4_ViewHandle mine = intTable({k, j, a}, c.left);
    const c4_ViewHandle other = intTable({k, j, b}, c.right);
    const c4_ViewHandle joined =
        mine.join(propertyList(c.keys), other, c.outer);
    // The columns are the first view's, then those of the other's properties that the first lacks;
    // here that is only b.
    EXPECT_EQ(propNamesOf(joined), "k,j,a,b");
    EXPECT_EQ(intRowsOf(joined, {k, j, a, b}), c.rows);
  }
}

TEST(JoinViewer, AComputedViewJoinsItsOwnRows) {
  // mine is computed from a table rather than being one. The expected rows hold k of 1 and 2 but
  // not 3, which shows the join reading mine's own rows.
  const c4_ViewHandle mine =
      intTable({k, a}, {{3, 30}, {2, 20}, {1, 10}}).slice(1);
  const c4_ViewHandle other = intTable({k, b}, {{2, 200}, {1, 100}});
  EXPECT_EQ(intRowsOf(mine.join(propertyList({k}), other), {k, a, b}),
            (IntRows{{1, 10, 100}, {2, 20, 200}}));
}

TEST(JoinViewer, KeysOneSideLacks) {
  // The other view lacks j: it counts as 0 there.
  const c4_ViewHandle mine = intTable({k, j, a}, {{1, 0, 10}, {1, 5, 15}});
  const c4_ViewHandle other = intTable({k, b}, {{1, 100}});
  EXPECT_EQ(intRowsOf(mine.join(propertyList({k, j}), other), {k, j, a, b}),
            (IntRows{{1, 0, 10, 100}}));
  // Only the other view has j: it takes no part.
  const c4_ViewHandle plain = intTable({k, a}, {{1, 10}});
  // Only wide has j, so only k decides the matches and plain's single row pairs with both of
  // wide's rows. j then comes after a, as a column from the other view.
  const c4_ViewHandle wide = intTable({k, j, b}, {{1, 3, 100}, {1, 4, 101}});
  const c4_ViewHandle joined = plain.join(propertyList({k, j}), wide);
  EXPECT_EQ(propNamesOf(joined), "k,a,j,b");
  EXPECT_EQ(intRowsOf(joined, {k, a, j, b}),
            (IntRows{{1, 10, 3, 100}, {1, 10, 4, 101}}));
}

TEST(JoinViewer, KeysOfAnotherTypeCompareByThisViewsType) {
  // "k" as text in the other view: compared as this view's integers, read
  // within the text's bytes. What matches is of no importance; reading
  // every cell must stay within the values.
  const c4_ViewHandle mine = intTable({k, a}, {{1, 10}, {2, 20}, {3, 30}});
  c4_ViewHandle other;
  for (const char* text : {"", "x", "a longer text than eight bytes", "1"}) {
    c4_RowValue row;
    row.cell(c4_StringProp("k")).setText(text);
    row.cell(b).setInt(7);
    other.append(row);
  }
  for (const bool outer : {false, true}) {
    const c4_ViewHandle joined = mine.join(propertyList({k}), other, outer);
    // Each of the three rows can pair with at most the four other rows, whatever the mixed-type
    // comparison decides.
    ASSERT_LE(joined.rowCount(), 3 * 4);
    for (int r = 0; r < joined.rowCount(); ++r)
      for (int c = 0; c < joined.propertyCount(); ++c)
        joined.cell(r, joined.nthProperty(c)).asBytes();
  }
}

TEST(JoinViewer, SourcesThatShrinkReadAsDefaults) {
  c4_ViewHandle mine = intTable({k, a}, {{1, 10}, {2, 20}});
  c4_ViewHandle other = intTable({k, b}, {{1, 100}, {2, 200}});
  const c4_ViewHandle joined = mine.join(propertyList({k}), other);
  // The pairs are fixed at this point: (mine 0, other 0) and (mine 1, other 1).
  ASSERT_EQ(joined.rowCount(), 2);
  other.removeAt(1, 1);
  mine.removeAt(0, 1);
  // Joined row 0 now reads mine's former row 1, (2, 20), beside other's untouched row 0, (1, 100).
  // Joined row 1 points at rows both sources have lost, so every cell reads as the default 0.
  EXPECT_EQ(intRowsOf(joined, {k, a, b}), (IntRows{{2, 20, 100}, {0, 0, 0}}));
}

TEST(JoinViewer, RefusesEveryChange) {
  c4_ViewHandle mine = intTable({k, a}, {{1, 10}});
  c4_ViewHandle other = intTable({k, b}, {{1, 100}});
  c4_ViewHandle joined = mine.join(propertyList({k}), other, true);
  // Every change is refused. Setting a cell and inserting both report false, and removeAt has no
  // effect: both sources and the join's row count stay as they were.
  EXPECT_FALSE(joined.cell(0, a).setInt(9));
  EXPECT_FALSE(joined.cell(0, b).setInt(9));
  EXPECT_FALSE(joined.insertAt(0, c4_RowValue::of(k, 3)));
  joined.removeAt(0, 1);
  EXPECT_EQ(intRowsOf(mine, {k, a}), (IntRows{{1, 10}}));
  EXPECT_EQ(intRowsOf(other, {k, b}), (IntRows{{1, 100}}));
  EXPECT_EQ(joined.rowCount(), 1);
}
