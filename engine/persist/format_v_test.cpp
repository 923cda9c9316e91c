// Tests for the subview format: nested and recursive round trips, the
// stored form of empty subviews, unchanged structure, row changes on
// subviews that were never touched, and copying views into cells.

#include "persist/format_v.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/value_types.h"
#include "testing/format_test_storage.h"
#include "testing/test_table.h"

namespace {

const c4_StringProp kName("name");
const c4_ViewProp kKids("kids");
const c4_IntProp kX("x");

// Finds the column by the prop's id and views its handler as the subview format, so the tests can
// inspect its stored data column and which rows hold a built subview.
c4_FormatV& subviewFormat(c4_HandlerSeq& seq, const c4_Prop& prop) {
  return *dynamic_cast<c4_FormatV*>(
      seq.handlerAt(seq.findColumn(prop.propId())));
}

// The tests use this to create a row's subview when the cell had none, as in the empty-subview
// test where a subview is made and then left without rows.
c4_HandlerSeq& kidsOf(c4_HandlerSeq& seq, int row) {
  return *seq.subviewAt(seq.findColumn(kKids.propId()), row);
}

// A family tree: each level's rows are named by their path.
void fillTree(c4_HandlerSeq& level, const std::string& path, int depth) {
  // Each level has two rows, named by appending the row digit to the path. From "n" at depth 4
  // this gives n0 and n1, then n00 to n11, down to 16 leaves.
  level.resize(2);
  for (int row = 0; row < 2; ++row) {
    const std::string name = path + char('0' + row);
    level.writeCell(row, kName, textValue(name.c_str()));
    if (depth > 1) fillTree(kidsOf(level, row), name, depth - 1);
  }
}

void expectTree(c4_HandlerSeq& level, const std::string& path, int depth) {
  ASSERT_EQ(level.rowCount(), 2) << path;
  for (int row = 0; row < 2; ++row) {
    const std::string name = path + char('0' + row);
    EXPECT_EQ(readText(level, row, kName), name);
    if (depth > 1) {
      expectTree(kidsOf(level, row), name, depth - 1);
    } else {
      // Leaves were given no kids, so their subview cell reports zero rows.
      EXPECT_EQ(level.cellSize(row, kKids.propId()), 0) << name;
    }
  }
}

}  // namespace

TEST(FormatVTest, NestedAndRecursiveLayoutsSurviveACommit) {
  // In the first layout kids refers back to t through ^. The second spells out three levels before
  // doing so. Both carry the same four-level tree through a commit and a reopen.
  const char* layouts[] = {"t[name:S,kids[^]]",
                           "t[name:S,kids[name:S,kids[name:S,kids[^]]]]"};
  for (const char* layout : layouts) {
    FormatTestStorage storage;
    storage.setLayout(layout);
    fillTree(storage.view("t"), "n", 4);
    storage.commit();
    ASSERT_TRUE(storage.lastCommitAgreed()) << layout;
    bool loaded = false;
    auto copy = storage.reopen(&loaded);
    ASSERT_TRUE(loaded) << layout;
    expectTree(copy->view("t"), "n", 4);
  }
}

TEST(FormatVTest, EmptySubviewIsStoredAsTwoZerosAndDropped) {
  FormatTestStorage storage;
  storage.setLayout("v[kids[x:I]]");
  c4_HandlerSeq& v = storage.view("v");
  v.resize(3);
  kidsOf(v, 0).resize(1);
  kidsOf(v, 1);  // made, but left without rows
  c4_HandlerSeq& held = kidsOf(v, 2);
  // The extra reference keeps row 2's empty subview past the commit, while row 1's unheld one is
  // dropped. The release at the end balances it.
  held.addRef();  // held elsewhere: kept though empty
  storage.commit();
  c4_FormatV& kids = subviewFormat(v, kKids);
  const std::vector<uint8_t> stored = ColumnBytes(kids.dataColumn());
  ASSERT_GE(stored.size(), 4u);
  // Rows 1 and 2 are both empty subviews, and each ends the column with two bytes of 0x80, giving
  // the last four.
  EXPECT_EQ(std::vector<uint8_t>(stored.end() - 4, stored.end()),
            std::vector<uint8_t>({0x80, 0x80, 0x80, 0x80}));
  EXPECT_TRUE(kids.hasSubviewAt(0));
  EXPECT_FALSE(kids.hasSubviewAt(1));
  EXPECT_TRUE(kids.hasSubviewAt(2));
  held.release();
}

TEST(FormatVTest, UnchangedStructureIsNotWrittenAgain) {
  FormatTestStorage storage;
  storage.setLayout("t[name:S,kids[^]]");
  fillTree(storage.view("t"), "n", 3);
  storage.commit();
  EXPECT_GT(storage.lastColumnsWritten(), 0);
  // Nothing changed since the first commit, so no column is written.
  storage.commit();
  EXPECT_EQ(storage.lastColumnsWritten(), 0);
  auto copy = storage.reopen();
  // Reading loads every subview but changes none, so the commit after it writes nothing.
  expectTree(copy->view("t"), "n", 3);  // touches every subview
  copy->commit();
  EXPECT_EQ(copy->lastColumnsWritten(), 0);
}

TEST(FormatVTest, RowChangesBeforeFirstTouchKeepStoredSubviews) {
  // Inserting, removing or moving rows of a loaded subview column whose
  // subviews were never built must not lose the other rows' subviews.
  const struct {
    const char* name;
    void (*change)(c4_HandlerSeq& v);
    std::vector<int> kidsRows;
  } cases[] = {
      {"insert", [](c4_HandlerSeq& v) { v.resize(4); }, {1, 2, 3, 0}},
      {"remove", [](c4_HandlerSeq& v) { v.eraseRows(0, 1); }, {2, 3}},
      {"move", [](c4_HandlerSeq& v) { v.moveRow(2, 0); }, {3, 1, 2}},
  };
  for (const auto& c : cases) {
    FormatTestStorage storage;
    storage.setLayout("v[kids[x:I]]");
    c4_HandlerSeq& v = storage.view("v");
    v.resize(3);
    // Row r gets r + 1 kids rows, so the stored counts are 1, 2 and 3. Each case's kidsRows traces
    // them through its change. resize(4) appends a row with no kids, removing row 0 leaves 2 and
    // 3, and moving row 2 to 0 gives 3, 1 and 2.
    for (int row = 0; row < 3; ++row) kidsOf(v, row).resize(row + 1);
    storage.commit();
    auto copy = storage.reopen();
    c4_HandlerSeq& w = copy->view("v");
    c.change(w);
    ASSERT_EQ(w.rowCount(), int(c.kidsRows.size())) << c.name;
    for (size_t row = 0; row < c.kidsRows.size(); ++row) {
      EXPECT_EQ(w.cellSize(int(row), kKids.propId()), c.kidsRows[row])
          << c.name << " row " << row;
    }
    // The counts must hold both in memory before the first touch and after committing and
    // reopening.
    copy->commit();
    ASSERT_TRUE(copy->lastCommitAgreed());
    auto again = copy->reopen();
    for (size_t row = 0; row < c.kidsRows.size(); ++row) {
      EXPECT_EQ(again->view("v").cellSize(int(row), kKids.propId()),
                c.kidsRows[row])
          << c.name << " reopened row " << row;
    }
  }
}

TEST(FormatVTest, SettingACellCopiesTheView) {
  c4_HandlerSeq* table =
      new c4_HandlerSeq(c4_FieldDef::parseRoot("name:S,kids[x:I]"));
  // The table lives outside any storage. This reference and the release at the end bound its
  // lifetime.
  table->addRef();
  table->resize(2);
  c4_HandlerSeq& first = kidsOf(*table, 0);
  first.resize(2);
  first.writeCell(1, kX, intValue(7));
  // Writing a view into a cell copies its rows, so row 1 gets a distinct subview with row 1's x
  // equal to 7.
  table->writeCell(1, kKids, c4_ValueTypes::subviewValue(&first));
  c4_HandlerSeq& second = kidsOf(*table, 1);
  EXPECT_NE(&second, &first);
  ASSERT_EQ(second.rowCount(), 2);
  EXPECT_EQ(readInt(second, 1, kX), 7);
  // Copies are independent.
  second.writeCell(1, kX, intValue(8));
  EXPECT_EQ(readInt(first, 1, kX), 7);
  // A null value clears the cell.
  table->writeCell(1, kKids, c4_ValueTypes::subviewValue(nullptr));
  EXPECT_EQ(table->cellSize(1, kKids.propId()), 0);
  table->release();
}

TEST(FormatVTest, CopyingATableIntoItsOwnSubviewEnds) {
  c4_HandlerSeq* table =
      new c4_HandlerSeq(c4_FieldDef::parseRoot("name:S,kids[^]"));
  table->addRef();
  table->resize(2);
  table->writeCell(0, kName, textValue("a"));
  table->writeCell(1, kName, textValue("b"));
  // The copy is taken from the table as it was before the write, so its own row 0 has empty kids
  // and the nesting stops after one level.
  table->writeCell(0, kKids, c4_ValueTypes::subviewValue(table));
  c4_HandlerSeq& copy = kidsOf(*table, 0);
  ASSERT_EQ(copy.rowCount(), 2);
  EXPECT_EQ(readText(copy, 1, kName), "b");
  EXPECT_EQ(copy.cellSize(0, kKids.propId()), 0);  // the old, empty row 0
  table->release();
}

TEST(FormatVTest, ReleasingMappingsDropsOnlyUnheldEmptySubviews) {
  FormatTestStorage storage;
  storage.setLayout("v[kids[x:I]]");
  c4_HandlerSeq& v = storage.view("v");
  v.resize(2);
  kidsOf(v, 0);
  kidsOf(v, 1).resize(1);
  // Releasing mappings drops row 0's empty, unheld subview and keeps row 1's, which has a row.
  storage.root().releaseMappings();
  c4_FormatV& kids = subviewFormat(v, kKids);
  EXPECT_FALSE(kids.hasSubviewAt(0));
  EXPECT_TRUE(kids.hasSubviewAt(1));
  EXPECT_EQ(v.cellSize(1, kKids.propId()), 1);
}
