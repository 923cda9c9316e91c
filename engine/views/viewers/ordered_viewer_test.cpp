// Tests for ordered views (c4_ViewHandle::ordered, c4_OrderedViewer):
// inserts and key changes keep the rows unique and in key order, lookups
// narrow to the matching row with a logarithmic number of comparisons
// (also over a blocked view, where inserts move few rows), and a base out
// of order is never answered with a wrong row.

#include "views/viewers/ordered_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"
#include "testing/organised_view_fixtures.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"
#include "views/viewers/blocked_viewer.h"

namespace {

// k is the key of the single-key orderings and the first key where ordered(2) is used, with k2 as
// the second; v is never a key, so writes to it stay in place; s is the key of the text test.
const c4_IntProp k("k");
const c4_IntProp k2("k2");
const c4_IntProp v("v");
const c4_StringProp s("s");

// Builds a row in the shape of the {k, v} tables the insert cases use.
c4_RowValue keyValue(int key, int value) {
  c4_RowValue row;
  row.cell(k).setInt(key);
  row.cell(v).setInt(value);
  return row;
}

// The counter is a running total for the view, so the tests take its difference around one call to
// count that call's comparisons.
int64_t comparisonsOf(const c4_ViewHandle& view) {
  return viewerOf<c4_OrderedViewer>(view)->keyComparisons();
}

}  // namespace

// Each case starts from a fresh base {10, 20, 30}, and the position asked disagrees with the key's
// place (3 for a key before all, 0 for keys further on), which shows that the position is ignored.
TEST(OrderedViewer, InsertsGoToTheirKeysPlaceOrReplaceTheKeysRow) {
  struct Case {
    const char* what;
    int pos, key, value;
    IntRows rows;
  };
  // In the last case key 20 is already held, so that row becomes {20, 7} and the base keeps 3
  // rows.
  const Case cases[] = {
      {"a new key before all", 3, -5, 1, {{-5, 1}, {10, 0}, {20, 0}, {30, 0}}},
      {"a new key in the middle",
       0,
       25,
       1,
       {{10, 0}, {20, 0}, {25, 1}, {30, 0}}},
      {"a new key after all", 0, 99, 1, {{10, 0}, {20, 0}, {30, 0}, {99, 1}}},
      {"an existing key replaces its row",
       0,
       20,
       7,
       {{10, 0}, {20, 7}, {30, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c4_ViewHandle base = intTable({k, v}, {{10, 0}, {20, 0}, {30, 0}});
    c4_ViewHandle view = base.ordered();
    // The count asked is ignored too: one row.
    EXPECT_TRUE(view.insertAt(c.pos, keyValue(c.key, c.value), 3));
    // The view's rows are the base's, so both list the same rows.
    EXPECT_EQ(intRowsOf(view, {k, v}), c.rows);
    EXPECT_EQ(intRowsOf(base, {k, v}), c.rows);
  }
}

TEST(OrderedViewer, KeyCellChangesMoveTheRow) {
  c4_ViewHandle base = intTable({k, v}, {{10, 1}, {20, 2}, {30, 3}});
  c4_ViewHandle view = base.ordered();
  // Row 0 changes key from 10 to 25, so it moves after 20: the row (20, 2) becomes row 0 and the
  // moved row becomes row 1.
  EXPECT_TRUE(view.cell(0, k).setInt(25));
  EXPECT_EQ(intRowsOf(view, {k, v}), (IntRows{{20, 2}, {25, 1}, {30, 3}}));
  EXPECT_TRUE(view.cell(0, v).setInt(-2));  // not a key: in place
  EXPECT_EQ(intRowsOf(view, {k, v}), (IntRows{{20, -2}, {25, 1}, {30, 3}}));
  // A key taken by another row: that row is replaced.
  EXPECT_TRUE(view.cell(2, k).setInt(20));
  EXPECT_EQ(intRowsOf(view, {k, v}), (IntRows{{20, 3}, {25, 1}}));
  // The same bytes change nothing.
  EXPECT_TRUE(view.cell(1, k).setInt(25));
  EXPECT_EQ(intRowsOf(view, {k, v}), (IntRows{{20, 3}, {25, 1}}));
}

// The written row (3, 0, 9) lands last with all three values, and the rows (1, 2, 0) and (2, 1,
// 0), which slide up to take its place, keep their values.
TEST(OrderedViewer, AWholeRowWrittenMovesWithAllItsValues) {
  c4_ViewHandle base = intTable({k, k2, v}, {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}});
  c4_ViewHandle view = base.ordered(2);
  c4_RowValue row;
  row.cell(k).setInt(3);
  row.cell(k2).setInt(0);
  row.cell(v).setInt(9);
  EXPECT_TRUE(view.setAtGrow(0, row));
  EXPECT_EQ(intRowsOf(view, {k, k2, v}),
            (IntRows{{1, 2, 0}, {2, 1, 0}, {3, 0, 9}}));
}

TEST(OrderedViewer, LookupsNarrowToTheRowWithTheKey) {
  c4_ViewHandle base =
      intTable({k, k2, v}, {{1, 1, 10}, {1, 2, 20}, {2, 1, 30}, {3, 0, 40}});
  const c4_ViewHandle view = base.ordered(2);
  struct Case {
    const char* what;
    c4_RowValue key;
    int found;
  };
  // Key (2, 1) is set with k2 first, yet it matches row 2, because keys are matched by property
  // and not by their position in the key row.
  c4_RowValue both;
  both.cell(k2).setInt(1);  // the key properties in another order
  both.cell(k).setInt(2);
  // Key (1, 3) would fall between (1, 2) and (2, 1); no row equals it.
  c4_RowValue missing;
  missing.cell(k).setInt(1);
  missing.cell(k2).setInt(3);
  // The last two keys lack k2, so they cannot be narrowed; find scans and returns the first
  // matching row: row 0 for k = 1, and row 3 for v = 40.
  const Case cases[] = {
      {"both keys", both, 2},
      {"a key no row has", missing, -1},
      {"only the first key: scanned", c4_RowValue::of(k, 1), 0},
      {"no key property: scanned", c4_RowValue::of(v, 40), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(view.find(c.key), c.found);
  }
  int first = 0;
  int count = view.rowCount();
  // For a full key, narrowSearch returns 0 and narrows the range to [2, 3); for a missing key it
  // returns -1.
  EXPECT_EQ(view.narrowSearch(both, first, count), 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(count, 1);
  first = 0;
  count = view.rowCount();
  EXPECT_EQ(view.narrowSearch(missing, first, count), -1);
}

// "BANANA" compares equal to "Banana", so appending it replaces that row instead of adding one;
// "apricot" goes between "apple" and it; and "Cherry" finds "cherry" at row 3.
TEST(OrderedViewer, TextKeysIgnoreLetterCase) {
  c4_ViewHandle view = viewOfTexts(s, {"apple", "Banana", "cherry"}).ordered();
  EXPECT_TRUE(view.append(c4_RowValue::of(s, "BANANA")) >= 0);
  EXPECT_TRUE(view.append(c4_RowValue::of(s, "apricot")) >= 0);
  EXPECT_EQ(textsOf(view, s),
            (std::vector<std::string>{"apple", "apricot", "BANANA", "cherry"}));
  EXPECT_EQ(view.find(c4_RowValue::of(s, "Cherry")), 3);
}

// A row without k is placed with k's default of 0, between -3 and 5.
TEST(OrderedViewer, ARowLackingAKeyTakesItsDefaultsPlace) {
  c4_ViewHandle base = intTable({k, v}, {{-3, 0}, {5, 0}});
  c4_ViewHandle view = base.ordered();
  view.insertAt(0, c4_RowValue::of(v, 7));
  EXPECT_EQ(intRowsOf(view, {k, v}), (IntRows{{-3, 0}, {0, 7}, {5, 0}}));
  // This row gets the same default key 0, so it replaces (0, 7), and position 2 is ignored.
  view.insertAt(2, c4_RowValue::of(v, 8));  // the default key again
  EXPECT_EQ(intRowsOf(view, {k, v}), (IntRows{{-3, 0}, {0, 8}, {5, 0}}));
}

// Bisection over the keys 50, 10, 40, ... can miss a key that is present, so only found rows are
// checked; keys -10 to 70 in steps of 5 cover both present and absent keys.
TEST(OrderedViewer, ABaseOutOfOrderNeverAnswersWithAWrongRow) {
  const std::vector<int> keys = {50, 10, 40, 20, 30, 20, 60, 0};
  c4_ViewHandle view = viewOfInts(k, keys).ordered();
  for (int key = -10; key <= 70; key += 5) {
    SCOPED_TRACE("key " + std::to_string(key));
    const int row = view.find(c4_RowValue::of(k, key));
    if (row >= 0) {
      EXPECT_EQ(view.cell(row, k).asInt(), key);
    }
  }
  // Inserts still end, one row each.
  for (int key = 1; key <= 9; ++key)
    view.insertAt(0, c4_RowValue::of(k, key * 7));
  // Each insert adds at most one row: 8 rows + 9 inserts.
  EXPECT_LE(view.rowCount(), static_cast<int>(keys.size()) + 9);
}

TEST(OrderedViewer, LookupsAndInsertsCompareLogarithmicallyOften) {
  // The rows hold the even keys 0 to 65534, so any even probe must be found.
  const int rows = 1 << 15;
  c4_ViewHandle base(k);
  base.setRowCount(rows);
  for (int r = 0; r < rows; ++r) base.cell(r, k).setInt(2 * r);
  c4_ViewHandle view = base.ordered();
  const int inserts = 200;
  // A bisection, then the row found and the one after it.
  const int64_t bound =
      static_cast<int64_t>(std::ceil(std::log2(rows + inserts + 1))) + 2;
  for (int i = 0; i < inserts; ++i) {
    // For example, i = 1 gives 7919, an odd key that may be absent, and i = 2 gives 15838, an even
    // key that must be found.
    const int key = (i * 7919) % (2 * rows);
    int64_t before = comparisonsOf(view);
    const int found = view.find(c4_RowValue::of(k, key));
    if (key % 2 == 0) {
      ASSERT_GE(found, 0);
    }
    if (found >= 0) {
      EXPECT_EQ(view.cell(found, k).asInt(), key);
    }
    ASSERT_LE(comparisonsOf(view) - before, bound) << "find " << key;
    before = comparisonsOf(view);
    // key | 1 is the odd key just after an even one; an odd key inserted earlier is replaced.
    view.insertAt(0, c4_RowValue::of(k, key | 1));
    ASSERT_LE(comparisonsOf(view) - before, bound) << "insert " << key;
  }
}

// The layout for large ordered tables: over a blocked view an insert moves
// rows within one block, and between blocks at most the half block a
// split moves, while the bisection stays logarithmic.
TEST(OrderedViewer, OverABlockedViewAnInsertMovesAtMostHalfABlock) {
  c4_StorageRoot storage;
  c4_ViewHandle base = storage.getAs("b[_B[k:I]]");
  fillBlocks(base, k, std::vector<int>(100, 999));
  c4_ViewHandle blocked = base.blocked();
  const int rows = blocked.rowCount();
  // The keys are 2r, which leaves every odd key free for the inserts below.
  for (int r = 0; r < rows; ++r) blocked.cell(r, k).setInt(2 * r);
  c4_ViewHandle view = blocked.ordered();
  const c4_BlockedViewer& blocks = *viewerOf<c4_BlockedViewer>(blocked);
  const int inserts = 300;
  const int64_t bound =
      static_cast<int64_t>(std::ceil(std::log2(rows + inserts + 1))) + 2;
  for (int i = 0; i < inserts; ++i) {
    // The keys are always odd, so each insert falls between two existing keys.
    const int key = ((i * 7919) % rows) * 2 + 1;
    const int64_t moved = blocks.rowsMoved();
    const int64_t compared = comparisonsOf(view);
    ASSERT_TRUE(view.insertAt(0, c4_RowValue::of(k, key)));
    ASSERT_LE(blocks.rowsMoved() - moved, 501) << "insert " << key;
    ASSERT_LE(comparisonsOf(view) - compared, bound) << "insert " << key;
    ASSERT_EQ(view.cell(view.find(c4_RowValue::of(k, key)), k).asInt(), key);
  }
  // The row count grows by one for each insert.
  ASSERT_EQ(view.rowCount(), rows + inserts);
  // A strictly rising k shows the rows are still unique and in order after all the moves.
  for (int r = 1; r < view.rowCount(); ++r)
    ASSERT_LT(view.cell(r - 1, k).asInt(), view.cell(r, k).asInt()) << r;
}
