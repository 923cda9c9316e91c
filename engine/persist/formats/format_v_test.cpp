// Tests for the subview format: nested and recursive round trips, the
// stored form of empty subviews, unchanged structure, row changes on
// subviews that were never touched, and copying views into cells (value
// by value, in batches, and in runs for columns that store nothing per
// row).

#include "persist/formats/format_v.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/value_batch.h"
#include "core/value_types.h"
#include "persist/formats/format_b.h"
#include "testing/format_test_storage.h"
#include "testing/test_table.h"
#include "testing/view_permuted_seq.h"

namespace {

const c4_StringProp kName("name");
const c4_ViewProp kKids("kids");
const c4_IntProp kX("x");

c4_FormatV& subviewFormat(c4_HandlerSeq& seq, const c4_Prop& prop) {
  return *dynamic_cast<c4_FormatV*>(
      seq.handlerAt(seq.findColumn(prop.propId())));
}

c4_HandlerSeq& kidsOf(c4_HandlerSeq& seq, int row) {
  return *seq.subviewAt(seq.findColumn(kKids.propId()), row);
}

// A family tree: each level's rows are named by their path.
void fillTree(c4_HandlerSeq& level, const std::string& path, int depth) {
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
      EXPECT_EQ(level.cellSize(row, kKids.propId()), 0) << name;
    }
  }
}

}  // namespace

TEST(FormatVTest, NestedAndRecursiveLayoutsSurviveACommit) {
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
  held.addRef();  // held elsewhere: kept though empty
  storage.commit();
  c4_FormatV& kids = subviewFormat(v, kKids);
  const std::vector<uint8_t> stored = ColumnBytes(kids.dataColumn());
  ASSERT_GE(stored.size(), 4u);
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
  storage.commit();
  EXPECT_EQ(storage.lastColumnsWritten(), 0);
  auto copy = storage.reopen();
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
  table->addRef();
  table->resize(2);
  c4_HandlerSeq& first = kidsOf(*table, 0);
  first.resize(2);
  first.writeCell(1, kX, intValue(7));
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
  storage.root().releaseMappings();
  c4_FormatV& kids = subviewFormat(v, kKids);
  EXPECT_FALSE(kids.hasSubviewAt(0));
  EXPECT_TRUE(kids.hasSubviewAt(1));
  EXPECT_EQ(v.cellSize(1, kKids.propId()), 1);
}

namespace {

const c4_IntProp kA("a");
const c4_StringProp kS("s");

// The cells of a [a:I,s:S,kids[x:I]] table as text, row by row.
std::string describeRows(c4_Sequence& seq) {
  std::string out;
  for (int row = 0; row < seq.rowCount(); ++row) {
    out += std::to_string(readInt(seq, row, kA)) + "," +
           readText(seq, row, kS) + ",[";
    c4_HandlerSeq* kids = readSubview(seq, row, kKids);
    for (int k = 0; kids != nullptr && k < kids->rowCount(); ++k)
      out += std::to_string(readInt(*kids, k, kX)) + ";";
    out += "] ";
  }
  return out;
}

}  // namespace

TEST(FormatVTest, CopiedViewHoldsEveryValueOfTheSource) {
  // Runs of zeros and of equal values, subviews with and without rows,
  // rows never touched; copied as a table and through a view that maps
  // its rows to the table's (a derived view).
  c4_HandlerSeq* source =
      new c4_HandlerSeq(c4_FieldDef::parseRoot("a:I,s:S,kids[x:I]"));
  source->addRef();
  source->resize(12);
  for (int row : {3, 4, 5}) source->writeCell(row, kA, intValue(5));
  source->writeCell(9, kA, intValue(-1));
  source->writeCell(1, kS, textValue("one"));
  source->writeCell(4, kS, textValue("four"));
  c4_HandlerSeq& two = kidsOf(*source, 2);
  two.resize(2);
  two.writeCell(1, kX, intValue(7));
  kidsOf(*source, 6);  // made, without rows
  kidsOf(*source, 8).resize(1);
  kidsOf(*source, 8).writeCell(0, kX, intValue(9));

  std::vector<int> reversed;
  for (int row = 11; row >= 0; --row) reversed.push_back(row);
  ViewPermutedSeq* derived = new ViewPermutedSeq(source, reversed);
  derived->addRef();
  c4_Sequence* sources[] = {source, derived};

  c4_HandlerSeq* table = new c4_HandlerSeq(
      c4_FieldDef::parseRoot("name:S,kids[a:I,s:S,kids[x:I]]"));
  table->addRef();
  table->resize(1);
  for (c4_Sequence* from : sources) {
    const std::string expected = describeRows(*from);
    table->writeCell(0, kKids, c4_ValueTypes::subviewValue(from));
    c4_HandlerSeq& copy = kidsOf(*table, 0);
    EXPECT_EQ(describeRows(copy), expected);
    // The copy is the table's own: changing it leaves the source alone.
    copy.writeCell(2, kA, intValue(4));
    kidsOf(copy, 2).resize(5);
    EXPECT_EQ(describeRows(*from), expected);
  }
  table->release();
  derived->release();
  source->release();
}

TEST(FormatVTest, CopyOfManyDefaultRowsCostsItsValuesNotItsRows) {
  // The most rows a stored table may hold, all defaults but one subview:
  // a datafile holds such a view in a few bytes. Copying value by value
  // would take minutes; runs make it one step per column.
  const int rows = c4_HandlerSeq::kMaxStoredRows;
  c4_HandlerSeq* source =
      new c4_HandlerSeq(c4_FieldDef::parseRoot("a:I,kids[x:I]"));
  source->addRef();
  source->resize(rows);
  kidsOf(*source, 1).resize(1);
  kidsOf(*source, 1).writeCell(0, kX, intValue(3));

  c4_HandlerSeq* table =
      new c4_HandlerSeq(c4_FieldDef::parseRoot("kids[a:I,kids[x:I]]"));
  table->addRef();
  table->resize(1);
  table->writeCell(0, kKids, c4_ValueTypes::subviewValue(source));
  c4_HandlerSeq& copy = kidsOf(*table, 0);
  ASSERT_EQ(copy.rowCount(), rows);
  for (int row : {0, 1, 2, rows - 1}) {
    EXPECT_EQ(readInt(copy, row, kA), 0) << row;
    EXPECT_EQ(copy.cellSize(row, kKids.propId()), row == 1 ? 1 : 0) << row;
  }
  EXPECT_EQ(readInt(kidsOf(copy, 1), 0, kX), 3);
  table->release();
  source->release();
}

namespace {

// Every cell of the columns named in props, as bytes, row by row.
std::vector<std::string> cellsOf(c4_Sequence& seq,
                                 const std::vector<c4_Prop>& props) {
  std::vector<std::string> cells;
  c4_ByteBuf value;
  for (int row = 0; row < seq.rowCount(); ++row) {
    for (const c4_Prop& prop : props) {
      seq.readCell(row, prop.propId(), value);
      cells.emplace_back(reinterpret_cast<const char*>(value.data()),
                         size_t(value.size()));
    }
  }
  return cells;
}

c4_ByteBuf wideValue(uint64_t bits) { return c4_ByteBuf(&bits, 8, true); }

}  // namespace

TEST(FormatVTest, LargeCopyKeepsEveryValueOfEveryType) {
  // Enough rows and bytes for a copy to go in several batches: integers
  // whose width grows along the way, runs of zeros, bytes values from
  // empty to 20000 bytes, empty and other strings; copied as a table and
  // through a view that reverses its rows, then committed and reopened.
  const std::vector<c4_Prop> props = {c4_Prop('I', "i"), c4_Prop('L', "l"),
                                      c4_Prop('F', "f"), c4_Prop('D', "d"),
                                      c4_Prop('B', "b"), c4_Prop('S', "s")};
  const int rows = 3 * c4_ValueBatch::kFullRuns + 7;
  c4_HandlerSeq* source =
      new c4_HandlerSeq(c4_FieldDef::parseRoot("i:I,l:L,f:F,d:D,b:B,s:S"));
  source->addRef();
  source->resize(rows);
  for (int row = 0; row < rows; ++row) {
    if (row % 3 == 0) continue;  // zeros and empty values
    source->writeCell(row, props[0], intValue(row % 2 ? -row * row : row));
    source->writeCell(row, props[1], wideValue(uint64_t(row) << 40));
    const float f = float(row) / 3;
    source->writeCell(row, props[2], c4_ByteBuf(&f, 4, true));
    source->writeCell(row, props[3], wideValue(uint64_t(row) * 0x10001));
    const std::string bytes(row % 97 == 1 ? 20000 : size_t(row % 20),
                            char('a' + row % 26));
    source->writeCell(row, props[4],
                      c4_ByteBuf(bytes.data(), int(bytes.size()), true));
    if (row % 5 != 0) {
      const std::string text = "t" + std::to_string(row);
      source->writeCell(row, props[5], textValue(text.c_str()));
    }
  }
  // Strings are stored with their NUL, empty ones as no bytes at all.
  int textBytes = 0;
  for (int row = 0; row < rows; ++row) {
    if (row % 3 != 0 && row % 5 != 0)
      textBytes += int(std::to_string(row).size()) + 2;
  }
  std::vector<int> reversed;
  for (int row = rows - 1; row >= 0; --row) reversed.push_back(row);
  ViewPermutedSeq* derived = new ViewPermutedSeq(source, reversed);
  derived->addRef();
  c4_Sequence* sources[] = {source, derived};

  for (c4_Sequence* from : sources) {
    const std::vector<std::string> expected = cellsOf(*from, props);
    FormatTestStorage storage;
    storage.setLayout("v[kids[i:I,l:L,f:F,d:D,b:B,s:S]]");
    c4_HandlerSeq& v = storage.view("v");
    v.resize(1);
    v.writeCell(0, kKids, c4_ValueTypes::subviewValue(from));
    EXPECT_TRUE(cellsOf(kidsOf(v, 0), props) == expected);
    c4_HandlerSeq& kids = kidsOf(v, 0);
    c4_Handler* text = kids.handlerAt(kids.findColumn(props[5].propId()));
    EXPECT_EQ(dynamic_cast<c4_FormatB&>(*text).dataColumn().columnSize(),
              textBytes);
    storage.commit();
    ASSERT_TRUE(storage.lastCommitAgreed());
    auto copy = storage.reopen();
    EXPECT_TRUE(cellsOf(kidsOf(copy->view("v"), 0), props) == expected);
  }
  derived->release();
  source->release();
}
