// Tests for indexed views (c4_ViewHandle::indexed, c4_IndexedViewer):
// the map is built or taken over, kept correct by inserts, key changes
// and removals, lookups bisect it, and maps that cannot be trusted never
// lead outside the base or to a wrong row.

#include "views/viewers/indexed_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/organised_view_fixtures.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

const c4_IntProp k("k");
const c4_IntProp v("v");
const c4_IntProp slot("slot");
const c4_StringProp name("name");

using Ints = std::vector<int>;

c4_RowValue keyValue(int key, int value) {
  c4_RowValue row;
  row.cell(k).setInt(key);
  row.cell(v).setInt(value);
  return row;
}

// An indexed view on k over base, with its map.
struct Indexed {
  Indexed(const IntRows& rows, bool unique, const Ints& mapRows = {})
      : base(intTable({k, v}, rows)),
        map(viewOfInts(slot, mapRows)),
        view(base.indexed(map, propertyList({k}), unique)) {}

  // The map's numbers, and the keys of the base rows they list.
  Ints numbers() const { return intsOf(map, slot); }
  Ints keysInMapOrder() const {
    Ints keys;
    for (int row : numbers()) keys.push_back(base.cell(row, k).asInt());
    return keys;
  }

  c4_ViewHandle base;
  c4_ViewHandle map;
  c4_ViewHandle view;
};

}  // namespace

TEST(IndexedViewer, TakesOverAValidMapAndRebuildsAnyOther) {
  const IntRows rows = {{30, 0}, {10, 0}, {20, 0}, {10, 1}};
  struct Case {
    const char* what;
    Ints given;
    Ints map;
  };
  const Case cases[] = {
      {"none", {}, {1, 3, 2, 0}},
      {"a valid map", {1, 3, 2, 0}, {1, 3, 2, 0}},
      {"too few rows", {1, 3, 2}, {1, 3, 2, 0}},
      {"a number twice", {1, 1, 2, 0}, {1, 3, 2, 0}},
      {"numbers outside the base", {1, 3, 2, 4}, {1, 3, 2, 0}},
      {"a negative number", {-1, 3, 2, 0}, {1, 3, 2, 0}},
      {"out of key order", {1, 3, 0, 2}, {1, 3, 2, 0}},
      {"equal keys out of row order", {3, 1, 2, 0}, {1, 3, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Indexed x(rows, false, c.given);
    EXPECT_EQ(x.numbers(), c.map);
    EXPECT_EQ(intRowsOf(x.view, {k, v}), rows);  // the base is not sorted
  }
}

TEST(IndexedViewer, MapsThatCannotHoldNumbers) {
  c4_ViewHandle base = viewOfInts(k, {2, 1});
  c4_ViewHandle bare;
  c4_ViewHandle view = base.indexed(bare, propertyList({k}));
  EXPECT_EQ(intsOf(bare, c4_IntProp("index")), (Ints{1, 0}));
  // A map whose first property is text is left alone.
  c4_ViewHandle texts = viewOfTexts(name, {"x"});
  view = base.indexed(texts, propertyList({k}));
  EXPECT_EQ(textsOf(texts, name), (std::vector<std::string>{"x"}));
  EXPECT_EQ(
      intsOf(viewerOf<c4_IndexedViewer>(view)->map(), c4_IntProp("index")),
      (Ints{1, 0}));
  EXPECT_EQ(view.find(c4_RowValue::of(k, 1)), 1);
}

TEST(IndexedViewer, RemovalsDropTheirNumbersAndRenumberTheRest) {
  Indexed x({{50, 0}, {10, 0}, {40, 0}, {20, 0}, {30, 0}}, true);
  EXPECT_EQ(x.numbers(), (Ints{1, 3, 4, 2, 0}));
  x.view.removeAt(1, 2);  // keys 10 and 40
  EXPECT_EQ(x.numbers(), (Ints{1, 2, 0}));
  EXPECT_EQ(x.keysInMapOrder(), (Ints{20, 30, 50}));
}

TEST(IndexedViewer, InsertsJoinTheMapAtTheirKeysPlace) {
  struct Case {
    const char* what;
    bool unique;
    int key;
    IntRows rows;
    Ints keys;  // in map order
  };
  const Case cases[] = {
      {"a new key goes before the next greater key's row",
       true,
       25,
       {{50, 0}, {10, 0}, {25, 9}, {30, 0}, {20, 0}},
       {10, 20, 25, 30, 50}},
      {"a key greater than all goes last",
       false,
       60,
       {{50, 0}, {10, 0}, {30, 0}, {20, 0}, {60, 9}},
       {10, 20, 30, 50, 60}},
      {"unique: a taken key replaces its row",
       true,
       30,
       {{50, 0}, {10, 0}, {30, 9}, {20, 0}},
       {10, 20, 30, 50}},
      {"not unique: a taken key is added before the next greater key's row",
       false,
       30,
       {{30, 9}, {50, 0}, {10, 0}, {30, 0}, {20, 0}},
       {10, 20, 30, 30, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Indexed x({{50, 0}, {10, 0}, {30, 0}, {20, 0}}, c.unique);
    EXPECT_TRUE(x.view.insertAt(0, keyValue(c.key, 9)));
    EXPECT_EQ(intRowsOf(x.view, {k, v}), c.rows);
    EXPECT_EQ(x.keysInMapOrder(), c.keys);
  }
}

TEST(IndexedViewer, KeyChangesMoveTheRowsNumberInTheMap) {
  Indexed x({{50, 0}, {10, 1}, {30, 2}, {20, 3}}, true);
  EXPECT_TRUE(x.view.cell(1, k).setInt(40));
  EXPECT_EQ(intRowsOf(x.view, {k}), (IntRows{{50}, {40}, {30}, {20}}));
  EXPECT_EQ(x.numbers(), (Ints{3, 2, 1, 0}));
  EXPECT_EQ(x.view.find(c4_RowValue::of(k, 40)), 1);
  // Unique: the row that held the new key goes.
  EXPECT_TRUE(x.view.cell(3, k).setInt(50));
  EXPECT_EQ(intRowsOf(x.view, {k, v}), (IntRows{{40, 1}, {30, 2}, {50, 3}}));
  EXPECT_EQ(x.numbers(), (Ints{1, 0, 2}));
  // A whole row with a new key moves its number once.
  EXPECT_TRUE(x.view.setAtGrow(2, keyValue(5, 4)));
  EXPECT_EQ(x.numbers(), (Ints{2, 1, 0}));
  EXPECT_TRUE(x.view.cell(0, v).setInt(8));  // not a key
  EXPECT_EQ(x.numbers(), (Ints{2, 1, 0}));
}

TEST(IndexedViewer, LookupsOfKeysHeldByManyRowsAreScanned) {
  Indexed x({{20, 0}, {10, 0}, {20, 1}}, false);
  const c4_RowValue key = c4_RowValue::of(k, 20);
  int first = 0;
  int count = x.view.rowCount();
  x.view.narrowSearch(key, first, count);
  EXPECT_EQ(count, 3);  // not narrowed
  EXPECT_EQ(x.view.find(key), 0);
  EXPECT_EQ(x.view.find(key, 1), 2);
  EXPECT_EQ(x.view.find(c4_RowValue::of(k, 10)), 1);
  EXPECT_EQ(x.view.find(c4_RowValue::of(k, 15)), -1);
}

TEST(IndexedViewer, AMapSpoiledBehindItsBackNeverLeadsOutside) {
  const IntRows rows = {{50, 0}, {10, 0}, {30, 0}, {20, 0}};
  const Ints spoiled[] = {{-7, 99, 2, 0}, {3, 3, 3, 3}, {0, 1, 2, 3}};
  for (const Ints& numbers : spoiled) {
    Indexed x(rows, true);
    for (size_t m = 0; m < numbers.size(); ++m)
      x.map.cell(static_cast<int>(m), slot).setInt(numbers[m]);
    for (int key = 0; key <= 60; key += 5) {
      const int row = x.view.find(c4_RowValue::of(k, key));
      if (row >= 0) {
        EXPECT_EQ(x.view.cell(row, k).asInt(), key);
      }
    }
    x.view.insertAt(0, keyValue(35, 0));
    x.view.cell(0, k).setInt(45);
    x.view.removeAt(0, 1);
  }
  // A map of another length narrows nothing and is rebuilt at the next
  // change.
  Indexed x(rows, true);
  x.map.setRowCount(1);
  EXPECT_EQ(x.view.find(c4_RowValue::of(k, 30)),
            x.base.find(c4_RowValue::of(k, 30)));
  x.view.removeAt(0, 1);
  EXPECT_EQ(x.map.rowCount(), x.base.rowCount());
}

TEST(IndexedViewer, LookupsCompareLogarithmicallyOften) {
  const int rows = 1 << 12;
  c4_ViewHandle base(k);
  base.setRowCount(rows);
  // Keys in descending order: the map is the base reversed.
  for (int r = 0; r < rows; ++r) base.cell(r, k).setInt(2 * (rows - r));
  c4_ViewHandle view =
      base.indexed(c4_ViewHandle(slot), propertyList({k}), true);
  const c4_IndexedViewer& viewer = *viewerOf<c4_IndexedViewer>(view);
  const int inserts = 100;
  const int64_t steps =
      static_cast<int64_t>(std::ceil(std::log2(rows + inserts + 1)));
  for (int i = 0; i < inserts; ++i) {
    const int key = 2 + (i * 7919) % (2 * rows);
    int64_t before = viewer.keyComparisons();
    const int found = view.find(c4_RowValue::of(k, key));
    if (found >= 0) {
      EXPECT_EQ(view.cell(found, k).asInt(), key);
    }
    // A bisection, then the row found and the one after it.
    ASSERT_LE(viewer.keyComparisons() - before, steps + 2) << key;
    before = viewer.keyComparisons();
    view.insertAt(0, c4_RowValue::of(k, key | 1));
    // The place in the map twice: once for the base, once with the new
    // row's number.
    ASSERT_LE(viewer.keyComparisons() - before, 3 * steps + 1) << key;
  }
}
