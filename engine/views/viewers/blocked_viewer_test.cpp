// Tests for blocked views (c4_ViewHandle::blocked, c4_BlockedViewer): how
// inserts and removals split and join blocks, that the flat view shows
// the rows in order, that the work of a change is bounded by a block's
// size, and that damaged or foreign bases are read safely and refused
// changes.

#include "views/viewers/blocked_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"
#include "testing/organised_view_fixtures.h"
#include "testing/view_fixtures.h"

namespace {

const c4_IntProp n("n");
const c4_IntProp m("m");
const c4_ViewProp blocks("_B");

using Ints = std::vector<int>;

Ints range(int first, int limit) {
  Ints values(static_cast<size_t>(limit - first));
  std::iota(values.begin(), values.end(), first);
  return values;
}

// A blocked view over a new base of an in-memory storage, whose blocks
// have the properties given.
struct Blocked {
  explicit Blocked(const char* layout = "b[_B[n:I]]")
      : base(storage.getAs(layout)), view(base.blocked()) {}

  c4_BlockedViewer& viewer() const { return *viewerOf<c4_BlockedViewer>(view); }

  c4_StorageRoot storage;
  c4_ViewHandle base;
  c4_ViewHandle view;
};

void appendAll(c4_ViewHandle view, const Ints& values) {
  for (int value : values) view.append(c4_RowValue::of(n, value));
}

}  // namespace

TEST(BlockedViewer, AFreshBaseGetsOneEmptyBlock) {
  Blocked b;
  EXPECT_EQ(blockSizesOf(b.base), (Ints{0, 0}));
  EXPECT_EQ(b.view.rowCount(), 0);
  EXPECT_EQ(b.view.propertyCount(), 1);
  EXPECT_EQ(b.view.nthProperty(0).propId(), n.propId());
  EXPECT_TRUE(b.viewer().takesChanges());
}

TEST(BlockedViewer, AppendingFillsBlocksOf999RowsWithSeparators) {
  Blocked b;
  appendAll(b.view, range(0, 2500));
  // 2500 = 999 + 1 + 999 + 1 + 500
  EXPECT_EQ(blockSizesOf(b.base), (Ints{999, 999, 500, 2}));
  EXPECT_EQ(intsOf(b.view, n), range(0, 2500));
  const c4_ViewHandle separators = b.base.cell(3, blocks).asView();
  EXPECT_EQ(intsOf(separators, n), (Ints{999, 1999}));
}

TEST(BlockedViewer, InsertsSplitOverfullBlocks) {
  struct Case {
    const char* what;
    Ints before;  // block sizes
    int pos, count;
    Ints after;  // block sizes, then the separators' count
  };
  const Case cases[] = {
      {"a full block split in halves", {1000}, 10, 1, {500, 500, 1}},
      {"appended rows keep 999", {1000}, 1000, 1, {999, 1, 1}},
      {"a separator's place is the end of the block before",
       {600, 400},
       600,
       401,
       {500, 500, 400, 2}},
      {"a bulk append: pieces of 1001, then 999",
       {0},
       0,
       5000,
       {999, 994, 1001, 1001, 1001, 4}},
      {"a bulk insert into a middle block",
       {10, 10, 10},
       15,
       2500,
       {10, 754, 753, 1001, 10, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Blocked b;
    fillBlocks(b.base, n, c.before);
    b.view = b.base.blocked();
    const int rows = b.view.rowCount();
    ASSERT_TRUE(b.view.insertAt(c.pos, c4_RowValue::of(n, -1), c.count));
    EXPECT_EQ(blockSizesOf(b.base), c.after);
    Ints expected = range(0, rows);
    expected.insert(expected.begin() + c.pos, static_cast<size_t>(c.count), -1);
    EXPECT_EQ(intsOf(b.view, n), expected);
  }
}

TEST(BlockedViewer, RemovalsDropCoveredBlocksAndJoinSmallOnes) {
  struct Case {
    const char* what;
    Ints before;
    int pos, count;
    Ints after;
  };
  const Case cases[] = {
      // Rows 995 .. 2004: the end of block 0, separator 0, all of block
      // 1, separator 1 and 5 rows of block 2, which gives up its next row
      // as the new separator.
      {"a whole middle block",
       {999, 999, 999, 500},
       995,
       1010,
       {995, 993, 500, 2}},
      {"a range ending on a separator joins the next block",
       {600, 600},
       300,
       301,
       {900, 0}},
      {"the next block too small to give a separator",
       {700, 450},
       690,
       20,
       {565, 565, 1}},
      {"a block left too small joins the one before, then both split",
       {800, 800},
       900,
       400,
       {600, 600, 1}},
      {"the last block alone may shrink", {300}, 0, 250, {50, 0}},
      {"everything", {999, 999, 500}, 0, 2500, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Blocked b;
    fillBlocks(b.base, n, c.before);
    b.view = b.base.blocked();
    const int rows = b.view.rowCount();
    b.view.removeAt(c.pos, c.count);
    Ints expected = range(0, rows);
    expected.erase(expected.begin() + c.pos,
                   expected.begin() + c.pos + c.count);
    EXPECT_EQ(intsOf(b.view, n), expected);
    EXPECT_EQ(blockSizesOf(b.base), c.after);
  }
}

TEST(BlockedViewer, WritesAndWholeRowsReachTheBlocks) {
  Blocked b("b[_B[n:I,m:I]]");
  appendAll(b.view, range(0, 1500));
  EXPECT_TRUE(b.view.cell(999, m).setInt(7));  // separator 0
  EXPECT_TRUE(b.view.cell(1200, n).setInt(-5));
  c4_RowValue row;
  row.cell(n).setInt(40);
  row.cell(m).setInt(41);
  EXPECT_TRUE(b.view.setAtGrow(3, row));
  EXPECT_EQ(b.base.cell(2, blocks).asView().cell(0, m).asInt(), 7);
  EXPECT_EQ(b.view.cell(1200, n).asInt(), -5);
  EXPECT_EQ(b.view.cell(3, m).asInt(), 41);
  // Rows outside the view read as defaults and take no writes.
  EXPECT_EQ(b.view.cell(1500, n).asInt(), 0);
  EXPECT_FALSE(b.view.cell(-1, n).setInt(1));
}

TEST(BlockedViewer, AChangeMovesAtMostAFewBlocksOfRows) {
  // 200 blocks of 999 rows: about 200,000 rows.
  Blocked b;
  fillBlocks(b.base, n, Ints(200, 999));
  b.view = b.base.blocked();
  const c4_BlockedViewer& viewer = b.viewer();
  int64_t before = viewer.rowsMoved();
  for (int i = 0; i < 300; ++i) {
    const int pos = (i * 7919) % b.view.rowCount();
    ASSERT_TRUE(b.view.insertAt(pos, c4_RowValue::of(n, -1)));
    // A split moves half a block and its separator.
    ASSERT_LE(viewer.rowsMoved() - before, 501) << "insert " << i;
    before = viewer.rowsMoved();
  }
  for (int i = 0; i < 300; ++i) {
    const int pos = (i * 104729) % (b.view.rowCount() - 3);
    b.view.removeAt(pos, 3);
    // A join moves a block, the split after it half of the joined rows.
    ASSERT_LE(viewer.rowsMoved() - before, 2 * 1001) << "removal " << i;
    before = viewer.rowsMoved();
  }
  EXPECT_EQ(b.view.rowCount(), 200 * 1000 - 1 + 300 - 900);
  // Blocks stay within their bounds.
  const Ints sizes = blockSizesOf(b.base);
  for (size_t i = 0; i + 1 < sizes.size(); ++i) {
    EXPECT_GE(sizes[i], 500) << i;
    EXPECT_LE(sizes[i], 1000) << i;
  }
}

TEST(BlockedViewer, AVeryLargeBlockIsSplitInOnePass) {
  Blocked b;
  fillBlocks(b.base, n, {20000});
  b.view = b.base.blocked();
  ASSERT_TRUE(b.view.insertAt(10000, c4_RowValue::of(n, -1)));
  const Ints sizes = blockSizesOf(b.base);
  int rows = 0;
  for (size_t i = 0; i + 1 < sizes.size(); ++i) {
    EXPECT_LE(sizes[i], 1001) << i;
    rows += sizes[i];
  }
  EXPECT_EQ(rows + sizes.back(), 20001);
  EXPECT_EQ(sizes.back(), static_cast<int>(sizes.size()) - 2);
  EXPECT_LE(b.viewer().rowsMoved(), 20001);
  Ints expected = range(0, 20000);
  expected.insert(expected.begin() + 10000, -1);
  EXPECT_EQ(intsOf(b.view, n), expected);
}

// Bases built by hand in memory: blocks with whatever properties their
// rows were given.
c4_ViewHandle handBuiltBase(const std::vector<c4_ViewHandle>& subviews) {
  c4_ViewHandle base(blocks);
  base.setRowCount(static_cast<int>(subviews.size()));
  for (size_t i = 0; i < subviews.size(); ++i)
    base.cell(static_cast<int>(i), blocks).setView(subviews[i]);
  return base;
}

TEST(BlockedViewer, UntrustworthyBasesAreReadSafelyAndRefuseChanges) {
  struct Case {
    const char* what;
    c4_ViewHandle base;
    Ints rows;  // n of each row as the blocked view shows it
    bool changes;
  };
  const c4_IntProp notBlocks("_B");
  const Case cases[] = {
      {"no block column", viewOfInts(n, {1, 2}), {}, false},
      {"a block column that is not a subview",
       viewOfInts(notBlocks, {3, 4}),
       {},
       false},
      {"blocks with other properties",
       handBuiltBase(
           {viewOfInts(n, {1, 2}), viewOfInts(m, {3}), viewOfInts(n, {9})}),
       {1, 2, 9, 0},
       false},
      {"fewer separators than blocks - 1",
       handBuiltBase({viewOfInts(n, {1, 2}), viewOfInts(n, {3}),
                      viewOfInts(n, {4}), viewOfInts(n, {9})}),
       {1, 2, 9, 3, 0, 4},
       false},
      {"more separators than blocks - 1",
       handBuiltBase(
           {viewOfInts(n, {1}), viewOfInts(n, {2}), viewOfInts(n, {8, 9})}),
       {1, 8, 2},
       false},
      {"an empty middle block",
       handBuiltBase({viewOfInts(n, {1, 2}), viewOfInts(n, {}),
                      viewOfInts(n, {4}), viewOfInts(n, {8, 9})}),
       {1, 2, 8, 9, 4},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c4_ViewHandle view = c.base.blocked();
    EXPECT_EQ(intsOf(view, n), c.rows);
    EXPECT_EQ(viewerOf<c4_BlockedViewer>(view)->takesChanges(), c.changes);
    EXPECT_EQ(view.insertAt(0, c4_RowValue::of(n, 5)), c.changes);
    if (!c.changes) {
      EXPECT_FALSE(view.cell(0, n).setInt(6));
      view.removeAt(0, 1);
      EXPECT_EQ(intsOf(view, n), c.rows);
    }
  }
}

TEST(BlockedViewer, AnInsertIntoAnEmptyMiddleBlockStaysInOrder) {
  c4_ViewHandle base =
      handBuiltBase({viewOfInts(n, {1, 2}), viewOfInts(n, {}),
                     viewOfInts(n, {4}), viewOfInts(n, {8, 9})});
  c4_ViewHandle view = base.blocked();
  ASSERT_TRUE(view.insertAt(3, c4_RowValue::of(n, 5)));  // separator 1
  ASSERT_TRUE(view.insertAt(3, c4_RowValue::of(n, 6)));
  EXPECT_EQ(intsOf(view, n), (Ints{1, 2, 8, 6, 5, 9, 4}));
  view.removeAt(2, 4);
  EXPECT_EQ(intsOf(view, n), (Ints{1, 2, 4}));
}

TEST(BlockedViewer, ChangesBehindItsBackAreNoticedBeforeTheNextChange) {
  Blocked b;
  appendAll(b.view, range(0, 1200));  // blocks of 999 and 200
  c4_ViewHandle block1 = b.base.cell(1, blocks).asView();
  block1.append(c4_RowValue::of(n, 5000));
  // The view still has its old positions; the next change notices.
  EXPECT_EQ(b.view.rowCount(), 1200);
  EXPECT_FALSE(b.view.insertAt(1100, c4_RowValue::of(n, -1)));
  EXPECT_EQ(b.view.rowCount(), 1201);
  EXPECT_TRUE(b.view.insertAt(1100, c4_RowValue::of(n, -1)));
  Ints expected = range(0, 1200);
  expected.push_back(5000);
  expected.insert(expected.begin() + 1100, -1);
  EXPECT_EQ(intsOf(b.view, n), expected);

  // Rows taken from the base: reads past them give defaults.
  b.base.setRowCount(1);
  EXPECT_EQ(b.view.cell(1500, n).asInt(), 0);
  EXPECT_EQ(b.view.cell(1100, n).asInt(), 0);
  b.view.removeAt(0, 10);
  EXPECT_EQ(b.view.rowCount(), 0);
  EXPECT_FALSE(b.view.insertAt(0, c4_RowValue::of(n, 1)));
}
