// Tests for flattening (c4_ViewHandle::joinProp, c4_JoinPropViewer): the
// layout taken from row 0's subview, inner and outer rows, subviews that
// differ from row 0's, missing or mistyped subview columns, snapshots
// whose subviews shrink, and refused changes.

#include "views/viewers/join_prop_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

const c4_IntProp id("id");
const c4_IntProp x("x");
const c4_IntProp y("y");
const c4_IntProp age("age");
const c4_ViewProp kids("kids");

// Rows (id, kids, age): each row's kids given as rows of (x, y).
c4_ViewHandle families(const std::vector<IntRows>& children) {
  // This starts as an empty view with the three columns, and rows are appended to it.
  c4_ViewHandle view = propertyList({id, kids, age});
  for (size_t i = 0; i < children.size(); ++i) {
    c4_RowValue row;
    // id counts from 1 and age from 40, so each result row shows its source row.
    row.cell(id).setInt(static_cast<int>(i) + 1);
    row.cell(age).setInt(static_cast<int>(i) + 40);
    row.cell(kids).setView(intTable({x, y}, children[i]));
    view.append(row);
  }
  return view;
}

// There are four source rows: two children, none, one and none.
const std::vector<IntRows> kFamilies = {{{1, 10}, {2, 20}}, {}, {{3, 30}}, {}};

}  // namespace

TEST(JoinPropViewer, GivesOneRowPerSubviewRow) {
  struct Case {
    const char* what;
    bool outer;
    IntRows rows;  // id, x, y, age
  };
  // Inner gives rows only for families 1 and 3. Outer also keeps families 2 and 4 with x and y at
  // 0.
  const Case cases[] = {
      {"inner", false, {{1, 1, 10, 40}, {1, 2, 20, 40}, {3, 3, 30, 42}}},
      {"outer: empty subviews stay with defaults",
       true,
       {{1, 1, 10, 40},
        {1, 2, 20, 40},
        {2, 0, 0, 41},
        {3, 3, 30, 42},
        {4, 0, 0, 43}}},
  };
  const c4_ViewHandle source = families(kFamilies);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const c4_ViewHandle flat = source.joinProp(kids, c.outer);
    // x and y stand in place of kids, between id and age.
    EXPECT_EQ(propNamesOf(flat), "id,x,y,age");
    EXPECT_EQ(intRowsOf(flat, {id, x, y, age}), c.rows);
  }
}

TEST(JoinPropViewer, TheColumnsAreThoseOfRowZerosSubview) {
  c4_ViewHandle source = families({{{1, 10}}, {{2, 20}}});
  // The second subview lacks y and has a column row 0's subview lacks.
  c4_ViewHandle replaced = intTable({x, age}, {{5, 99}});
  source.cell(1, kids).setView(replaced);
  const c4_ViewHandle flat = source.joinProp(kids);
  EXPECT_EQ(propNamesOf(flat), "id,x,y,age");
  // The subview's age is hidden by the source's, which comes first.
  EXPECT_EQ(intRowsOf(flat, {id, x, y, age}),
            (IntRows{{1, 1, 10, 40}, {2, 5, 0, 41}}));
}

TEST(JoinPropViewer, MissingOrMistypedSubviewsActAsEmptyOnes) {
  struct Case {
    const char* what;
    c4_ViewHandle source;
    std::string layout;
    size_t inner, outer;  // row counts
  };
  // No rows means no row 0 subview, so the subview column drops. Without a subview column, outer
  // still gives one row per source row.
  const Case cases[] = {
      {"no rows: the subview column is left out", families({}), "id,age", 0, 0},
      {"no subview column", intTable({id, age}, {{1, 40}, {2, 41}}), "id,age",
       0, 2},
      {"an integer column of that name",
       intTable({id, c4_IntProp("kids"), age}, {{1, 3, 40}}), "id,age", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(propNamesOf(c.source.joinProp(kids)), c.layout);
    EXPECT_EQ(static_cast<size_t>(c.source.joinProp(kids).rowCount()), c.inner);
    const c4_ViewHandle outer = c.source.joinProp(kids, true);
    ASSERT_EQ(static_cast<size_t>(outer.rowCount()), c.outer);
    if (c.outer > 0) {
      // age comes from the source row, so outer rows keep it.
      EXPECT_EQ(outer.cell(0, age).asInt(), 40);
    }
  }
}

TEST(JoinPropViewer, SubviewsThatShrinkReadAsDefaults) {
  c4_ViewHandle source = families(kFamilies);
  const c4_ViewHandle flat = source.joinProp(kids);
  // Both of row 0's children go after flattening, yet the result keeps three rows whose subview
  // cells read 0.
  source.cell(0, kids).asView().removeAt(0, 2);
  EXPECT_EQ(intRowsOf(flat, {id, x, y, age}),
            (IntRows{{1, 0, 0, 40}, {1, 0, 0, 40}, {3, 3, 30, 42}}));
  source.setRowCount(0);
  // The source is emptied, so every cell in the three rows reads 0.
  EXPECT_EQ(intRowsOf(flat, {id, x, y, age}), (IntRows(3, IntRow(4, 0))));
}

TEST(JoinPropViewer, RefusesEveryChange) {
  c4_ViewHandle source = families(kFamilies);
  c4_ViewHandle flat = source.joinProp(kids, true);
  EXPECT_FALSE(flat.cell(0, id).setInt(9));
  EXPECT_FALSE(flat.cell(0, x).setInt(9));
  EXPECT_FALSE(flat.insertAt(0, c4_RowValue::of(id, 3)));
  // removeAt returns nothing, so the unchanged row count shows the refusal.
  flat.removeAt(0, 1);
  EXPECT_EQ(flat.rowCount(), 5);
  // The source and its subviews are checked for being untouched.
  EXPECT_EQ(intRowsOf(source, {id, age}),
            (IntRows{{1, 40}, {2, 41}, {3, 42}, {4, 43}}));
  EXPECT_EQ(intRowsOf(source.cell(0, kids).asView(), {x, y}),
            (IntRows{{1, 10}, {2, 20}}));
}
