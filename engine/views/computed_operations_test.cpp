// Tests for the operations that compute views with custom viewers, taken
// together: the set operations, that every result keeps its sources
// alive, and that a change a result refuses leaves every source as it
// was.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

const c4_IntProp k("k");
const c4_IntProp v("v");
const c4_IntProp n("n");
const c4_StringProp name("name");
const c4_ViewProp kids("kids");

// Every cell of the view as bytes, row by row: reading it all is what
// shows (under the sanitizers) that nothing the view reads has gone.
std::vector<std::string> cellsOf(const c4_ViewHandle& view) {
  std::vector<std::string> cells;
  for (int r = 0; r < view.rowCount(); ++r) {
    for (int c = 0; c < view.propertyCount(); ++c) {
      const c4_Prop& prop = view.nthProperty(c);
      if (prop.typeCode() == 'V') {
        cells.push_back(std::to_string(view.cell(r, prop).asView().rowCount()));
      } else {
        cells.push_back(stringOf(view.cell(r, prop).asBytes()));
      }
    }
  }
  return cells;
}

using Operation =
    std::function<c4_ViewHandle(const c4_ViewHandle&, const c4_ViewHandle&)>;

struct NamedOperation {
  const char* name;
  Operation make;
  bool refusesChanges;
};

// Every operation, applied to a view and another of the same layout.
std::vector<NamedOperation> operations() {
  const c4_ViewHandle keys = propertyList({k});
  return {
      {"slice", [](auto& x, auto&) { return x.slice(1, -1, 1); }, false},
      {"product", [](auto& x, auto& y) { return x.product(y.rename(k, n)); },
       true},
      {"remapWith",
       [](auto& x, auto& y) {
         return x.remapWith(y.project(propertyList({v})));
       },
       false},
      {"pair", [](auto& x, auto& y) { return x.pair(y.rename(v, n)); }, false},
      {"concat", [](auto& x, auto& y) { return x.concat(y); }, false},
      {"rename", [](auto& x, auto&) { return x.rename(v, n); }, false},
      {"groupBy", [keys](auto& x, auto&) { return x.groupBy(keys, kids); },
       true},
      {"countBy", [keys](auto& x, auto&) { return x.countBy(keys, n); }, true},
      {"unique", [](auto& x, auto&) { return x.unique(); }, true},
      {"unionWith", [](auto& x, auto& y) { return x.unionWith(y); }, true},
      {"intersect", [](auto& x, auto& y) { return x.intersect(y); }, true},
      {"different", [](auto& x, auto& y) { return x.different(y); }, true},
      {"minus", [](auto& x, auto& y) { return x.minus(y); }, true},
      {"joinProp",
       [keys](auto& x, auto&) { return x.groupBy(keys, kids).joinProp(kids); },
       true},
      {"join",
       [keys](auto& x, auto& y) { return x.join(keys, y.rename(v, n), true); },
       true},
      {"readOnly", [](auto& x, auto&) { return x.readOnly(); }, true},
  };
}

const IntRows kMine = {{1, 2}, {0, 1}, {1, 0}, {2, 2}, {1, 2}};
const IntRows kOther = {{1, 0}, {2, 2}, {3, 1}};

}  // namespace

TEST(SetOperations, WorkOnDistinctRowsInAscendingOrder) {
  struct Case {
    const char* what;
    std::function<c4_ViewHandle(const c4_ViewHandle&, const c4_ViewHandle&)>
        make;
    IntRows rows;  // k, v
  };
  const Case cases[] = {
      {"unique",
       [](auto& x, auto&) { return x.unique(); },
       {{0, 1}, {1, 0}, {1, 2}, {2, 2}}},
      {"unionWith",
       [](auto& x, auto& y) { return x.unionWith(y); },
       {{0, 1}, {1, 0}, {1, 2}, {2, 2}, {3, 1}}},
      // Rows occurring exactly twice in both views together: {1,2} occurs
      // twice in this view alone.
      {"intersect",
       [](auto& x, auto& y) { return x.intersect(y); },
       {{1, 0}, {1, 2}, {2, 2}}},
      {"different",
       [](auto& x, auto& y) { return x.different(y); },
       {{0, 1}, {3, 1}}},
      {"minus", [](auto& x, auto& y) { return x.minus(y); }, {{0, 1}, {1, 2}}},
  };
  const c4_ViewHandle mine = intTable({k, v}, kMine);
  const c4_ViewHandle other = intTable({k, v}, kOther);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const c4_ViewHandle result = c.make(mine, other);
    EXPECT_EQ(propNamesOf(result), "k,v");
    EXPECT_EQ(intRowsOf(result, {k, v}), c.rows);
  }
}

TEST(SetOperations, UniqueOfAbaIsAbAndTextsIgnoreCase) {
  EXPECT_EQ(textsOf(viewOfTexts(name, {"b", "a", "b"}).unique(), name),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(viewOfTexts(name, {"a", "A"}).unique().rowCount(), 1);
  EXPECT_EQ(viewOfTexts(name, {}).unique().rowCount(), 0);
}

TEST(SetOperations, TheOtherViewIsSeenThroughThisViewsProperties) {
  // The other view lacks v (read as 0) and has n (ignored).
  const c4_ViewHandle mine = intTable({k, v}, {{1, 0}, {2, 5}});
  const c4_ViewHandle other = intTable({k, n}, {{1, 9}, {2, 9}});
  EXPECT_EQ(intRowsOf(mine.intersect(other), {k, v, n}), (IntRows{{1, 0, 0}}));
  EXPECT_EQ(propNamesOf(mine.unionWith(other)), "k,v");
  EXPECT_EQ(intRowsOf(mine.unionWith(other), {k, v}),
            (IntRows{{1, 0}, {2, 0}, {2, 5}}));
}

TEST(ComputedViews, ResultsKeepTheirSourcesAlive) {
  for (const NamedOperation& op : operations()) {
    SCOPED_TRACE(op.name);
    std::vector<std::string> before;
    c4_ViewHandle result;
    {
      const c4_ViewHandle mine = intTable({k, v}, kMine);
      const c4_ViewHandle other = intTable({k, v}, kOther);
      result = op.make(mine, other);
      before = cellsOf(result);
      ASSERT_FALSE(before.empty());
    }
    EXPECT_EQ(cellsOf(result), before);
  }
}

// Slices, remaps, pairs, concatenations and renames pass changes on;
// their refusals are tested with each of them.
TEST(ComputedViews, ResultsThatRefuseChangesLeaveEverySourceAsItWas) {
  for (const NamedOperation& op : operations()) {
    if (!op.refusesChanges) continue;
    SCOPED_TRACE(op.name);
    c4_ViewHandle mine = intTable({k, v}, kMine);
    c4_ViewHandle other = intTable({k, v}, kOther);
    c4_ViewHandle result = op.make(mine, other);
    const std::vector<std::string> before = cellsOf(result);
    for (int r = 0; r < result.rowCount(); ++r) {
      for (int c = 0; c < result.propertyCount(); ++c) {
        if (result.nthProperty(c).typeCode() == 'V') continue;
        EXPECT_FALSE(result.cell(r, result.nthProperty(c)).setInt(77));
      }
    }
    EXPECT_FALSE(result.insertAt(0, c4_RowValue::of(k, 5), 1));
    EXPECT_FALSE(result.setRowCount(result.rowCount() + 1));
    result.removeAt(0, 1);
    EXPECT_EQ(intRowsOf(mine, {k, v}), kMine);
    EXPECT_EQ(intRowsOf(other, {k, v}), kOther);
    EXPECT_EQ(propNamesOf(mine), "k,v");
    EXPECT_EQ(propNamesOf(other), "k,v");
    EXPECT_EQ(cellsOf(result), before);
  }
}

// A computed view announces no changes, so a view derived from it keeps
// the rows it found; when the computed view shrinks, those rows read as
// defaults.
TEST(ComputedViews, ViewsDerivedFromThemKeepTheirRowsAndReadWithinThem) {
  c4_ViewHandle source = intTable({k, v}, kMine);
  const c4_ViewHandle filtered =
      source.slice(1).filterMatch(c4_RowValue::of(k, 1));
  ASSERT_EQ(intRowsOf(filtered, {k, v}), (IntRows{{1, 0}, {1, 2}}));
  source.removeAt(2, 3);
  EXPECT_EQ(intRowsOf(filtered, {k, v}), (IntRows{{0, 0}, {0, 0}}));
  const c4_ViewHandle sorted = source.concat(source).sorted();
  source.setRowCount(0);
  EXPECT_EQ(intRowsOf(sorted, {k, v}), (IntRows(4, IntRow(2, 0))));
}
