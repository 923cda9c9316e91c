// Tests for the bytes and string formats: inline values and offsets,
// writes kept aside and merged, memos moving out of line and back at
// commit, memo lists read on first use, string storage, values that cross
// segments, damaged stored columns and legacy layouts.

#include "persist/formats/format_b.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/row_cursor.h"
#include "core/row_value.h"
#include "core/strategy.h"
#include "core/value_batch.h"
#include "core/view_handle.h"
#include "persist/formats/format_s.h"
#include "persist/storage_root.h"
#include "testing/datafile_image.h"
#include "testing/format_test_storage.h"
#include "testing/persist_memory_stream.h"
#include "testing/scratch_file.h"
#include "testing/test_table.h"

namespace {

const c4_BytesProp kBytes("b");
const c4_StringProp kText("s");

std::string pattern(int length, int seed) {
  std::string out(size_t(length), '\0');
  for (int i = 0; i < length; ++i)
    out[size_t(i)] = char('a' + (i * 7 + seed) % 26);
  return out;
}

c4_FormatB& bytesFormat(c4_HandlerSeq& seq, const c4_Prop& prop) {
  return *dynamic_cast<c4_FormatB*>(
      seq.handlerAt(seq.findColumn(prop.propId())));
}

c4_FormatB& bytesFormat(const c4_ViewHandle& view, const c4_Prop& prop) {
  return bytesFormat(*dynamic_cast<c4_HandlerSeq*>(view.sequence()), prop);
}

uint32_t nextRandom(uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

std::string bytesOf(const c4_ByteBuf& value) {
  return std::string(reinterpret_cast<const char*>(value.data()),
                     size_t(value.size()));
}

// A storage with one view v whose rows hold the given bytes values.
std::unique_ptr<FormatTestStorage> bytesStorage(
    const std::vector<std::string>& values) {
  auto storage = std::make_unique<FormatTestStorage>();
  storage->setLayout("v[b:B]");
  c4_HandlerSeq& v = storage->view("v");
  v.resize(int(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    v.writeCell(int(i), kBytes, bytesValue(values[i]));
  return storage;
}

void expectValues(c4_HandlerSeq& v, const std::vector<std::string>& values,
                  const char* when) {
  ASSERT_EQ(v.rowCount(), int(values.size())) << when;
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(readBytes(v, int(i), kBytes), values[i]) << when << " row " << i;
}

// Loads a storage whose image holds example45 followed by columns (at
// 45), with one view v of the given layout and rows whose locations are
// the given structure numbers.
std::unique_ptr<FormatTestStorage> handMade(const std::vector<uint8_t>& columns,
                                            const char* layout, int rows,
                                            const StructureBytes& locations) {
  std::vector<uint8_t> image = Concat(DatafileImage::example45(), columns);
  const auto stream = StructureBytes().num(0).num(rows).raw(locations.bytes());
  const int at = int(image.size());
  image = Concat(image, stream.bytes());
  auto storage = std::make_unique<FormatTestStorage>(image);
  const bool loaded = storage->load(StructureBytes()
                                        .num(0)
                                        .text(layout)
                                        .num(1)
                                        .loc(int(stream.bytes().size()), at)
                                        .bytes());
  EXPECT_TRUE(loaded);
  return storage;
}

}  // namespace

// --- Memo rule and memos ---

TEST(FormatBTest, MemoRuleDependsOnLengthAndRows) {
  const struct {
    int length, rows;
    bool memo;
  } cases[] = {{100, 0, false},   {100, 1000000, false}, {101, 10000, true},
               {10001, 0, true},  {10000, 0, false},     {5000, 200, true},
               {5000, 199, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c4_FormatB::wantsMemo(c.length, c.rows), c.memo)
        << c.length << " in " << c.rows;
  }
}

TEST(FormatBTest, LargeValuesMoveOutOfLineAndBack) {
  std::vector<std::string> values = {"small", pattern(20000, 1), "",
                                     pattern(150, 2)};
  auto storage = bytesStorage(values);
  storage->commit();
  ASSERT_TRUE(storage->lastCommitAgreed());
  c4_FormatB& format = bytesFormat(storage->view("v"), kBytes);
  EXPECT_EQ(format.memoCount(), 1);
  EXPECT_EQ(format.dataColumn().columnSize(), 5 + 150);
  expectValues(storage->view("v"), values, "after commit");

  bool loaded = false;
  auto copy = storage->reopen(&loaded);
  ASSERT_TRUE(loaded);
  expectValues(copy->view("v"), values, "reloaded");
  EXPECT_EQ(bytesFormat(copy->view("v"), kBytes).memoCount(), 1);

  // Shrunk, the value comes back inline at the next commit.
  values[1] = pattern(60, 3);
  copy->view("v").writeCell(1, kBytes, bytesValue(values[1]));
  copy->commit();
  ASSERT_TRUE(copy->lastCommitAgreed());
  EXPECT_EQ(bytesFormat(copy->view("v"), kBytes).memoCount(), 0);
  auto again = copy->reopen(&loaded);
  ASSERT_TRUE(loaded);
  expectValues(again->view("v"), values, "back inline");
}

TEST(FormatBTest, MemoOfUnchangedDataRefersToTheFile) {
  const std::string value = pattern(300, 4);
  auto storage = bytesStorage({"x", value});
  storage->commit();
  auto copy = storage->reopen();
  c4_HandlerSeq& v = copy->view("v");
  c4_FormatB& format = bytesFormat(v, kBytes);
  ASSERT_EQ(v.rowCount(), 2);
  ASSERT_FALSE(format.dataColumn().isDirty());
  c4_ColumnData* memo = format.memoColumn(1, true);
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->isDirty());
  EXPECT_EQ(memo->filePosition(), format.dataColumn().filePosition() + 1);
  EXPECT_EQ(memo->columnSize(), 300);
  EXPECT_EQ(readBytes(v, 1, kBytes), value);
  EXPECT_EQ(format.memoColumn(1, false), memo);
  EXPECT_EQ(format.memoColumn(0, false), &format.dataColumn());
}

TEST(FormatBTest, SettingEmptyOverEmptyChangesNothing) {
  auto storage = bytesStorage({"", "z"});
  storage->commit();
  auto copy = storage->reopen();
  c4_HandlerSeq& v = copy->view("v");
  c4_FormatB& format = bytesFormat(v, kBytes);
  v.writeCell(0, kBytes, c4_ByteBuf());
  EXPECT_FALSE(format.needsRecalc());
  EXPECT_FALSE(format.dataColumn().isDirty());
  copy->commit();
  EXPECT_EQ(copy->lastColumnsWritten(), 0);
}

// A column of only empty values keeps nothing per row: all its rows are
// one run, and a commit writes neither sizes nor memos, before and after
// reloading. One value breaks the run.
TEST(FormatBTest, AllEmptyValuesAreOneRunAndStoreNothing) {
  const int kRows = 5000;
  auto storage = bytesStorage(std::vector<std::string>(kRows));
  storage->commit();
  auto copy = storage->reopen();
  for (FormatTestStorage* s : {storage.get(), copy.get()}) {
    c4_FormatB& format = bytesFormat(s->view("v"), kBytes);
    c4_ByteBuf value;
    EXPECT_EQ(format.fetchRun(0, kRows, value), kRows);
    EXPECT_EQ(value.size(), 0);
    EXPECT_EQ(format.fetchRun(kRows - 3, 3, value), 3);
    EXPECT_EQ(format.sizesColumn().columnSize(), 0);
    EXPECT_EQ(format.memoListColumn().columnSize(), 0);
  }
  c4_HandlerSeq& v = copy->view("v");
  c4_FormatB& format = bytesFormat(v, kBytes);
  v.writeCell(7, kBytes, bytesValue("x"));
  c4_ByteBuf value;
  EXPECT_EQ(format.fetchRun(0, kRows, value), 1);
  EXPECT_EQ(format.fetchRun(7, kRows - 7, value), 1);
  EXPECT_EQ(bytesOf(value), "x");
  copy->commit();
  auto again = copy->reopen();
  std::vector<std::string> expected(kRows);
  expected[7] = "x";
  expectValues(again->view("v"), expected, "after one value");
}

// A few values among millions of empty rows: commits, saves and copies
// pass over the empty rows in runs and keep offsets for the values alone,
// and the sizes column is written once, at the width of the longest
// inline value.
TEST(FormatBTest, FewValuesAmongManyEmptyRowsAreKeptPerValue) {
  const int kRows = 1 << 21;
  const struct {
    int row;
    int length;
  } kValues[] = {{5, 1}, {500000, 3}, {1000000, 12000}, {kRows - 1, 2}};
  const c4_BytesProp prop("b");
  // Each value ends a run of empty rows.
  auto expectValues = [&](const c4_ViewHandle& t, const char* when) {
    ASSERT_EQ(t.rowCount(), kRows) << when;
    c4_FormatB& format = bytesFormat(t, prop);
    c4_ByteBuf value;
    int row = 0;
    for (const auto& v : kValues) {
      EXPECT_EQ(format.fetchRun(row, kRows - row, value), v.row - row)
          << when << ", run before row " << v.row;
      EXPECT_EQ(value.size(), 0) << when;
      EXPECT_TRUE(bytesOf(t.cell(v.row, prop).asBytes()) ==
                  pattern(v.length, v.row))
          << when << ", row " << v.row;
      row = v.row + 1;
    }
  };
  ScratchFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    c4_ViewHandle t = db.getAs("t[b:B]");
    t.setRowCount(kRows);
    for (const auto& v : kValues) {
      const std::string bytes = pattern(v.length, v.row);
      t.cell(v.row, prop).setBytes(c4_ByteBuf(bytes.data(), int(bytes.size())));
    }
    ASSERT_TRUE(db.commit());
    expectValues(t, "committed");
    c4_FormatB& format = bytesFormat(t, prop);
    EXPECT_TRUE(format.offsetsAreSparse());
    EXPECT_EQ(format.memoCount(), 1);
    EXPECT_EQ(format.sizesColumn().currentWidth(), 2);
    EXPECT_EQ(format.sizesColumn().columnSize(), kRows / 4);
  }
  c4_StorageRoot reopened(file.path(), c4_OpenMode::kReadOnly);
  expectValues(reopened.view("t"), "reopened");
  PersistMemoryStream saved;
  ASSERT_TRUE(reopened.saveTo(saved));
  c4_StorageRoot copy;
  ASSERT_TRUE(copy.loadFrom(saved));
  expectValues(copy.view("t"), "copied");
  EXPECT_TRUE(bytesFormat(copy.view("t"), prop).offsetsAreSparse());
}

TEST(FormatBTest, ChangesKeepMatchingAModelThroughCommits) {
  std::vector<std::string> model;
  auto storage = bytesStorage(model);
  const int lengths[] = {0, 1, 50, 150, 3000, 12000};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int step = 1; step <= 240; ++step) {
    c4_HandlerSeq& v = storage->view("v");
    const int rows = int(model.size());
    const std::string value = pattern(lengths[next(6)], step);
    switch (next(4)) {
      case 0:
      case 1: {
        const int at = int(next(uint32_t(rows + 1)));
        c4_HandlerSeq* row = new c4_HandlerSeq();
        row->addRef();
        row->resize(1);
        row->writeCell(0, kBytes, bytesValue(value));
        v.insertRowsAt(at, c4_RowCursor(row, 0), 1);
        row->release();
        model.insert(model.begin() + at, value);
        break;
      }
      case 2:
        if (rows > 0) {
          const int at = int(next(uint32_t(rows)));
          const int count =
              1 + int(next(uint32_t(rows - at < 3 ? rows - at : 3)));
          v.eraseRows(at, count);
          model.erase(model.begin() + at, model.begin() + at + count);
        }
        break;
      default:
        if (rows > 0) {
          const int at = int(next(uint32_t(rows)));
          v.writeCell(at, kBytes, bytesValue(value));
          model[size_t(at)] = value;
        }
    }
    if (step % 40 == 0) {
      storage->commit();
      ASSERT_TRUE(storage->lastCommitAgreed()) << step;
      bool loaded = false;
      storage = storage->reopen(&loaded);
      ASSERT_TRUE(loaded) << step;
      expectValues(storage->view("v"), model, "reopened");
    }
  }
  expectValues(storage->view("v"), model, "end");
}

TEST(FormatBTest, TwoValuesCrossingSegmentsStayValidTogether) {
  // Values of 3000 bytes: rows 1 and 2 cross segment boundaries, so both
  // are gathered into scratch buffers.
  const std::vector<std::string> values = {pattern(3000, 0), pattern(3000, 1),
                                           pattern(3000, 2)};
  c4_HandlerSeq* table = new c4_HandlerSeq(c4_FieldDef::parseRoot("b:B"));
  table->addRef();
  table->resize(3);
  for (int i = 0; i < 3; ++i)
    table->writeCell(i, kBytes, bytesValue(values[size_t(i)]));
  c4_Handler* column = table->handlerAt(0);
  c4_ByteBuf first;
  c4_ByteBuf second;
  column->fetchValue(1, first, false);
  column->fetchValue(2, second, false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data()), 3000),
            values[1]);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.data()), 3000),
            values[2]);
  EXPECT_LT(column->compareValue(1, second), 0);
  EXPECT_EQ(table->compareRow(2, c4_RowCursor(table, 2)), 0);
  table->release();
}

// --- Strings ---

TEST(FormatSTest, EmptyStringOccupiesNoBytes) {
  FormatTestStorage storage;
  storage.setLayout("v[s:S]");
  c4_HandlerSeq& v = storage.view("v");
  v.resize(3);
  v.writeCell(0, kText, textValue(""));
  v.writeCell(1, kText, textValue("a"));
  storage.commit();
  c4_FormatB& format = bytesFormat(v, kText);
  EXPECT_EQ(format.dataColumn().columnSize(), 2);
  EXPECT_EQ(format.sizesColumn().getInt(0), 0);
  EXPECT_EQ(format.sizesColumn().getInt(1), 2);
  EXPECT_EQ(v.cellSize(0, kText.propId()), 0);
  EXPECT_EQ(v.cellSize(1, kText.propId()), 1);
  int length = 0;
  const void* empty = v.handlerAt(0)->getItem(2, length);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(*static_cast<const char*>(empty), '\0');
  auto copy = storage.reopen();
  EXPECT_EQ(readText(copy->view("v"), 0, kText), "");
  EXPECT_EQ(readText(copy->view("v"), 1, kText), "a");
}

TEST(FormatSTest, ValuesAlwaysEndInANul) {
  c4_HandlerSeq* table = new c4_HandlerSeq(c4_FieldDef::parseRoot("s:S"));
  table->addRef();
  table->resize(2);
  table->writeCell(0, kText, c4_ByteBuf("abc", 3));  // no NUL given
  table->writeCell(1, kText, c4_ByteBuf("x", 1));    // one byte: empty
  int length = 0;
  const char* text =
      static_cast<const char*>(table->handlerAt(0)->getItem(0, length));
  EXPECT_EQ(length, 4);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(table->cellSize(1, kText.propId()), 0);
  table->release();
}

TEST(FormatSTest, StoredTextWithoutNulIsReadTerminated) {
  // data "ab" (no NUL), sizes: one row of 2 at 8 bits.
  auto storage = handMade({'a', 'b', 2}, "v[s:S]", 1,
                          StructureBytes().loc(2, 45).loc(1, 47).loc(0, 0));
  c4_HandlerSeq& v = storage->view("v");
  int length = 0;
  const char* text =
      static_cast<const char*>(v.handlerAt(0)->getItem(0, length));
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(text, 3), std::string("ab\0", 3));
}

// --- Damaged stored columns ---

TEST(FormatBTest, DamagedSizesMakeEveryInlineValueEmpty) {
  const struct {
    const char* name;
    std::vector<uint8_t> columns;  // data at 45, then sizes
    int rows, dataSize, sizesSize;
  } cases[] = {
      {"lengths add up to less", {'a', 'b', 'c', 1, 1}, 2, 3, 2},
      {"lengths add up to more", {'a', 'b', 'c', 3, 3}, 2, 3, 2},
      {"negative length", {'a', 'b', 'c', 0xFF, 4}, 2, 3, 2},
      {"no width for the sizes", {'a', 'b', 'c', 1, 1, 1, 1, 1, 1, 1}, 3, 3, 7},
      {"more rows than the sizes can count", {'a', 'b', 'c', 3}, 200, 3, 1},
  };
  for (const auto& c : cases) {
    auto storage = handMade(c.columns, "v[b:B]", c.rows,
                            StructureBytes()
                                .loc(c.dataSize, 45)
                                .loc(c.sizesSize, 45 + c.dataSize)
                                .loc(0, 0));
    c4_HandlerSeq& v = storage->view("v");
    ASSERT_EQ(v.rowCount(), c.rows) << c.name;
    for (int row = 0; row < c.rows; ++row)
      EXPECT_EQ(readBytes(v, row, kBytes), "") << c.name << " row " << row;
    // The column still takes changes.
    v.writeCell(c.rows - 1, kBytes, bytesValue("new"));
    EXPECT_EQ(readBytes(v, c.rows - 1, kBytes), "new") << c.name;
  }
}

TEST(FormatBTest, MemoListIsReadUpToItsFirstDamagedEntry) {
  // Four rows, all values in memos; memo bytes "MEMO" at 45 and again at
  // 49 (two memos never share bytes in a sound datafile).
  const std::vector<uint8_t> memo = {'M', 'E', 'M', 'O', 'M', 'E', 'M', 'O'};
  const struct {
    const char* name;
    std::vector<uint8_t> list;
    std::vector<std::string> expected;
  } cases[] = {
      {"sound",
       StructureBytes().num(0).loc(4, 45).num(2).loc(4, 49).bytes(),
       {"MEMO", "", "", "MEMO"}},
      {"sharing another memo's bytes",
       StructureBytes().num(0).loc(4, 45).num(2).loc(2, 47).bytes(),
       {"MEMO", "", "", ""}},
      {"outside the file",
       StructureBytes()
           .num(1)
           .loc(4, 45)
           .num(0)
           .loc(4, 100000)
           .num(0)
           .loc(4, 45)
           .bytes(),
       {"", "MEMO", "", ""}},
      {"row beyond the table",
       StructureBytes().num(0).loc(4, 45).num(7).loc(4, 45).bytes(),
       {"MEMO", "", "", ""}},
      {"negative skip",
       StructureBytes().num(2).loc(4, 45).num(-2).loc(4, 45).bytes(),
       {"", "", "MEMO", ""}},
      {"cut short",
       StructureBytes().num(0).loc(4, 45).num(1).num(4).bytes(),
       {"MEMO", "", "", ""}},
  };
  for (const auto& c : cases) {
    const int listAt = 45 + int(memo.size());
    auto storage =
        handMade(Concat(memo, c.list), "v[b:B]", 4,
                 StructureBytes().loc(0, 0).loc(int(c.list.size()), listAt));
    c4_HandlerSeq& v = storage->view("v");
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(readBytes(v, row, kBytes), c.expected[size_t(row)])
          << c.name << " row " << row;
    }
  }
}

// Column c points its bytes at those of column b (one row each: data
// "ab" at 45, sizes 2 at 47): a sound datafile never does this, and a
// damaged one that does it many times over would describe far more values
// than it holds. b keeps its value; c's values are empty, and it still
// takes changes.
TEST(FormatBTest, BytesColumnsSharingBytesWithAnotherReadEmpty) {
  const std::vector<uint8_t> bytes = {'a', 'b', 2, 'x', 1};
  const auto b = StructureBytes().loc(2, 45).loc(1, 47).loc(0, 0);
  const struct {
    const char* name;
    StructureBytes c;
    const char* expected;
  } cases[] = {
      {"disjoint bytes", StructureBytes().loc(1, 48).loc(1, 49).loc(0, 0), "x"},
      {"the same data and sizes",
       StructureBytes().loc(2, 45).loc(1, 47).loc(0, 0), ""},
      {"data on the other's tail",
       StructureBytes().loc(1, 46).loc(1, 49).loc(0, 0), ""},
      {"sizes on the other's data",
       StructureBytes().loc(1, 48).loc(1, 46).loc(0, 0), ""},
      {"memo list on the other's data",
       StructureBytes().loc(1, 48).loc(1, 49).loc(2, 45), "x"},
  };
  for (const auto& c : cases) {
    auto storage = handMade(bytes, "v[b:B,c:B]", 1,
                            StructureBytes().raw(b.bytes()).raw(c.c.bytes()));
    c4_HandlerSeq& v = storage->view("v");
    const c4_BytesProp other("c");
    EXPECT_EQ(readBytes(v, 0, kBytes), "ab") << c.name;
    EXPECT_EQ(readBytes(v, 0, other), c.expected) << c.name;
    v.writeCell(0, other, bytesValue("new"));
    EXPECT_EQ(readBytes(v, 0, other), "new") << c.name;
  }
}

TEST(FormatBTest, MemoListSharedByTwoColumnsIsReadOnce) {
  const std::vector<uint8_t> memo = {'M', 'E', 'M', 'O'};
  const auto list = StructureBytes().num(0).loc(4, 45).bytes();
  auto storage = handMade(Concat(memo, list), "v[b:B,c:B]", 1,
                          StructureBytes()
                              .loc(0, 0)
                              .loc(int(list.size()), 49)
                              .loc(0, 0)
                              .loc(int(list.size()), 49));
  c4_HandlerSeq& v = storage->view("v");
  EXPECT_EQ(readBytes(v, 0, kBytes), "MEMO");
  EXPECT_EQ(readBytes(v, 0, c4_BytesProp("c")), "");
}

TEST(FormatBTest, BatchInsertedAmongMemosAndPendingValues) {
  // Rows 0..5; row 4 holds a memo after a commit, row 3 then gets a value
  // that waits aside. A batch goes in at row 2, before both.
  const std::string big(12000, 'M');
  FormatTestStorage storage;
  storage.setLayout("v[b:B]");
  c4_HandlerSeq& v = storage.view("v");
  v.resize(6);
  for (int row = 0; row < 6; ++row) {
    const std::string value = row == 4 ? big : "r" + std::to_string(row);
    v.writeCell(row, kBytes, c4_ByteBuf(value.data(), int(value.size()), true));
  }
  storage.commit();
  ASSERT_EQ(bytesFormat(v, kBytes).memoCount(), 1);
  v.writeCell(3, kBytes, c4_ByteBuf("new", 3, true));

  c4_ValueBatch batch;
  batch.add(c4_ByteBuf("x", 1, true), 1);
  batch.add(c4_ByteBuf(), 2);
  batch.add(c4_ByteBuf("yy", 2, true), 3);
  bytesFormat(v, kBytes).insertBatch(2, batch);
  v.setRowCount(12);
  const std::vector<std::string> expected = {
      "r0", "r1", "x", "", "", "yy", "yy", "yy", "r2", "new", big, "r5"};
  for (int row = 0; row < 12; ++row)
    EXPECT_EQ(readBytes(v, row, kBytes), expected[size_t(row)]) << row;
  storage.commit();
  auto copy = storage.reopen();
  for (int row = 0; row < 12; ++row) {
    EXPECT_EQ(readBytes(copy->view("v"), row, kBytes), expected[size_t(row)])
        << row;
  }
}

// --- Legacy layouts ---

TEST(FormatBTest, LegacyBytesInEitherColumnOrder) {
  // Two rows "abc" and "de": data at 45, sizes (3 and 2 at 8 bits) at 50.
  const std::vector<uint8_t> columns = {'a', 'b', 'c', 'd', 'e', 3, 2};
  const struct {
    const char* name;
    std::vector<uint8_t> stream;
  } cases[] = {
      {"data first", StructureBytes().num(2).loc(5, 45).loc(2, 50).bytes()},
      {"sizes first", StructureBytes().num(2).loc(2, 50).loc(5, 45).bytes()},
  };
  for (const auto& c : cases) {
    FormatTestStorage storage(Concat(DatafileImage::example45(), columns));
    storage.setLayout("v[b:B]");
    storage.home().setLegacyStream(c.stream);
    storage.root().loadOldStructure();
    c4_HandlerSeq& v = storage.view("v");
    ASSERT_EQ(v.rowCount(), 2) << c.name;
    EXPECT_EQ(readBytes(v, 0, kBytes), "abc") << c.name;
    EXPECT_EQ(readBytes(v, 1, kBytes), "de") << c.name;
    storage.commit();
    auto copy = storage.reopen();
    EXPECT_EQ(readBytes(copy->view("v"), 1, kBytes), "de") << c.name;
  }
}

TEST(FormatBTest, LegacyMemosAndStrings) {
  // v[m:M,s:S], two rows: memo lengths 0 and 3 (8 bits) at 45, positions
  // 0 and 49 at 47, memo "xyz" at 49; strings "q" and an unterminated "rs"
  // at 52.
  const std::vector<uint8_t> columns = {0,   3,   0, 49,  'x', 'y',
                                        'z', 'q', 0, 'r', 's'};
  FormatTestStorage storage(Concat(DatafileImage::example45(), columns));
  storage.setLayout("v[m:M,s:S]");
  storage.home().setLegacyStream(
      StructureBytes().num(2).loc(2, 45).loc(2, 47).loc(4, 52).bytes());
  storage.root().loadOldStructure();
  c4_HandlerSeq& v = storage.view("v");
  const c4_BytesProp m("m");
  EXPECT_EQ(readBytes(v, 0, m), "");
  EXPECT_EQ(readBytes(v, 1, m), "xyz");
  EXPECT_EQ(readText(v, 0, kText), "q");
  EXPECT_EQ(readText(v, 1, kText), "rs");
  storage.commit();
  ASSERT_TRUE(storage.lastCommitAgreed());
  auto copy = storage.reopen();
  EXPECT_EQ(readBytes(copy->view("v"), 1, m), "xyz");
  EXPECT_EQ(readText(copy->view("v"), 1, kText), "rs");
}

TEST(FormatBTest, LegacyMemosComeInlineUnlessACommitKeepsThemMemos) {
  // v[m:M], five rows of 16-bit lengths at 45 and positions at 55: "xyz"
  // at 65, 120 bytes at 68, 10001 bytes at 188, "yz" inside the first
  // value, and a position past the end of the file. Only the 10001 bytes
  // are long enough to stay a memo in a table of five rows.
  const std::string mid(120, 'm');
  const std::string big(10001, 'B');
  std::vector<uint8_t> columns;
  for (int v : {3, 120, 10001, 2, 2, 65, 68, 188, 66, 0x7000}) {
    columns.push_back(uint8_t(v & 0xFF));
    columns.push_back(uint8_t(v >> 8));
  }
  for (const std::string& value : {std::string("xyz"), mid, big})
    columns.insert(columns.end(), value.begin(), value.end());
  FormatTestStorage storage(Concat(DatafileImage::example45(), columns));
  storage.setLayout("v[m:M]");
  storage.home().setLegacyStream(
      StructureBytes().num(5).loc(10, 45).loc(10, 55).bytes());
  storage.root().loadOldStructure();
  c4_HandlerSeq& v = storage.view("v");
  const c4_BytesProp m("m");
  const std::string expected[] = {"xyz", mid, big, "yz", ""};
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(readBytes(v, row, m), expected[row]) << "row " << row;
  EXPECT_EQ(bytesFormat(v, m).memoCount(), 1);
  storage.commit();
  ASSERT_TRUE(storage.lastCommitAgreed());
  auto copy = storage.reopen();
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(readBytes(copy->view("v"), row, m), expected[row])
        << "row " << row;
}

// A legacy datafile holds each column's values in bytes of their own; one
// whose columns point at the same bytes describes more values than it
// holds. The columns past the file's size read as empty, and a column
// that loads again returns its charge first.
TEST(FormatBTest, LegacyColumnsSharingBytesStopAtTheFilesSize) {
  // At 45: two strings of 19 letters (40 bytes); at 85: two memo lengths,
  // at 87: two memo positions (8 bits each). The image is 89 bytes long;
  // the three string columns all point at the strings.
  std::vector<uint8_t> columns;
  for (char letter : {'a', 'b'}) {
    columns.insert(columns.end(), 19, uint8_t(letter));
    columns.push_back(0);
  }
  const std::string b(19, 'b');
  std::string block(columns.begin(), columns.end());
  const struct {
    const char* name;
    std::vector<uint8_t> memos;  // lengths, then positions
    std::string memo;            // row 1 of m
    std::string text;            // row 1 of s
  } cases[] = {
      // 20 + 40 bytes fit, a second string column would not.
      {"memos apart", {10, 10, 45, 65}, std::string(10, 'b'), b},
      // 80 bytes of memos leave no room for any string column.
      {"memos over the same bytes", {40, 40, 45, 45}, block, ""},
  };
  for (const auto& c : cases) {
    FormatTestStorage storage(
        Concat(Concat(DatafileImage::example45(), columns), c.memos));
    storage.setLayout("v[m:M,s:S,t:S,u:S]");
    const std::vector<uint8_t> stream = StructureBytes()
                                            .num(2)
                                            .loc(2, 85)
                                            .loc(2, 87)
                                            .loc(40, 45)
                                            .loc(40, 45)
                                            .loc(40, 45)
                                            .bytes();
    const c4_BytesProp m("m");
    for (int load = 1; load <= 2; ++load) {
      storage.home().setLegacyStream(stream);
      storage.root().loadOldStructure();
      c4_HandlerSeq& v = storage.view("v");
      ASSERT_EQ(v.rowCount(), 2) << c.name;
      EXPECT_EQ(readBytes(v, 1, m), c.memo) << c.name << ", load " << load;
      EXPECT_EQ(readText(v, 1, kText), c.text) << c.name << ", load " << load;
      for (const char* name : {"t", "u"}) {
        EXPECT_EQ(readText(v, 0, c4_StringProp(name)), "")
            << c.name << ", load " << load << ", " << name;
      }
    }
  }
}

TEST(FormatBTest, LegacyStringsFewerThanRowsAreDamage) {
  const std::vector<uint8_t> columns = {'q', 0};
  FormatTestStorage storage(Concat(DatafileImage::example45(), columns));
  storage.setLayout("v[s:S]");
  storage.home().setLegacyStream(StructureBytes().num(3).loc(2, 45).bytes());
  storage.root().loadOldStructure();
  c4_HandlerSeq& v = storage.view("v");
  ASSERT_EQ(v.rowCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(readText(v, row, kText), "");
}

// --- Writes kept aside ---

namespace {

// A view v[b:B,s:S] and the values it should hold, changed together.
class ModelStorage {
 public:
  ModelStorage() : storage_(std::make_unique<FormatTestStorage>()) {
    storage_->setLayout("v[b:B,s:S]");
  }

  c4_HandlerSeq& view() { return storage_->view("v"); }
  int rows() const { return int(bytes_.size()); }

  void set(int row, const std::string& b, const std::string& s) {
    view().writeCell(row, kBytes, bytesValue(b));
    view().writeCell(row, kText, textValue(s.c_str()));
    bytes_[size_t(row)] = b;
    texts_[size_t(row)] = s;
  }
  void insert(int row, const std::string& b, const std::string& s, int count) {
    c4_HandlerSeq* source = new c4_HandlerSeq();
    source->addRef();
    source->resize(1);
    source->writeCell(0, kBytes, bytesValue(b));
    source->writeCell(0, kText, textValue(s.c_str()));
    view().insertRowsAt(row, c4_RowCursor(source, 0), count);
    source->release();
    bytes_.insert(bytes_.begin() + row, size_t(count), b);
    texts_.insert(texts_.begin() + row, size_t(count), s);
  }
  void remove(int row, int count) {
    view().eraseRows(row, count);
    bytes_.erase(bytes_.begin() + row, bytes_.begin() + row + count);
    texts_.erase(texts_.begin() + row, texts_.begin() + row + count);
  }
  void commit() {
    structure_ = storage_->commit();
    ASSERT_TRUE(storage_->lastCommitAgreed());
    committedBytes_ = bytes_;
    committedTexts_ = texts_;
  }
  // A fresh storage on the last commit; drops what was not committed.
  void reload() {
    storage_ = std::make_unique<FormatTestStorage>(storage_->home().bytes());
    ASSERT_TRUE(storage_->load(structure_));
    bytes_ = committedBytes_;
    texts_ = committedTexts_;
  }
  void expectAll(const std::string& when) {
    ASSERT_EQ(view().rowCount(), rows()) << when;
    for (int row = 0; row < rows(); ++row) {
      ASSERT_EQ(readBytes(view(), row, kBytes), bytes_[size_t(row)])
          << when << ", row " << row;
      ASSERT_EQ(readText(view(), row, kText), texts_[size_t(row)])
          << when << ", row " << row;
    }
  }

 private:
  std::unique_ptr<FormatTestStorage> storage_;
  std::vector<std::string> bytes_, texts_;
  std::vector<std::string> committedBytes_, committedTexts_;
  std::vector<uint8_t> structure_;
};

}  // namespace

TEST(FormatBTest, RandomChangesMatchAModel) {
  // Lengths on both sides of the memo limits and of a segment.
  const int lengths[] = {0,    1,    2,    99,   100,   101,   4095,
                         4096, 4097, 5000, 9999, 10000, 10001, 12000};
  const int kLengths = int(sizeof lengths / sizeof lengths[0]);
  ModelStorage model;
  uint32_t state = 20261216;
  auto value = [&](int seed) {
    return pattern(lengths[nextRandom(state) % kLengths], seed);
  };
  // Texts hold no NUL of their own; lengths count without the NUL.
  auto text = [&](int seed) {
    std::string t = value(seed);
    return t.empty() ? t : t.substr(1);
  };
  for (int round = 1; round <= 36; ++round) {
    // Many writes at random rows between structural changes (most wait
    // aside; big rounds pass the merge limit of pending bytes), a few
    // rows inserted or removed anywhere.
    const int writes = round % 6 == 0 ? 150 : 12;
    for (int k = 0; k < writes && model.rows() > 0; ++k) {
      const int row = int(nextRandom(state) % uint32_t(model.rows()));
      model.set(row, value(round * 1000 + k), text(k));
    }
    const int rows = model.rows();
    switch (nextRandom(state) % 4) {
      case 0:
        model.insert(int(nextRandom(state) % uint32_t(rows + 1)), value(round),
                     text(round), 1 + int(nextRandom(state) % 40));
        break;
      case 1:
        if (rows > 0) {
          const int at = int(nextRandom(state) % uint32_t(rows));
          model.remove(at, std::min(rows - at, 1 + int(nextRandom(state) % 8)));
        }
        break;
      case 2:
        model.insert(rows, value(round), text(round), 3);  // appended
        model.set(rows + 1, value(round + 1), text(round + 1));
        break;
      default:
        break;
    }
    model.expectAll("round " + std::to_string(round));
    switch (round % 4) {
      case 1:
        model.commit();
        model.expectAll("committed in round " + std::to_string(round));
        break;
      case 2:
        model.commit();
        model.reload();
        model.expectAll("reloaded in round " + std::to_string(round));
        break;
      case 3:
        model.reload();  // drops this round's changes, as a rollback does
        model.expectAll("rolled back in round " + std::to_string(round));
        break;
      default:
        break;
    }
  }
}

TEST(FormatBTest, ManyWritesMergeInPassesAndStoreAsAppendsDo) {
  // Every row written in reverse order: all but the last few wait aside,
  // and the pending values are merged each time they pass the limit.
  const int rows = 6000;
  ModelStorage written;
  written.insert(0, "", "", rows);
  written.commit();
  written.reload();
  c4_FormatB& format = bytesFormat(written.view(), kBytes);
  int most = 0;
  for (int row = rows - 1; row >= 0; --row) {
    written.set(row, pattern(1 + row % 37, row), pattern(row % 23, row));
    most = std::max(most, format.pendingCount());
  }
  EXPECT_GT(most, 0);
  EXPECT_LE(most, c4_FormatB::kMergeRows);
  EXPECT_LT(format.pendingCount(), c4_FormatB::kMergeRows);
  written.expectAll("written");
  written.commit();
  EXPECT_EQ(format.pendingCount(), 0);

  // The same values appended row by row go straight into data.
  ModelStorage appended;
  for (int row = 0; row < rows; ++row)
    appended.insert(row, pattern(1 + row % 37, row), pattern(row % 23, row), 1);
  EXPECT_EQ(bytesFormat(appended.view(), kBytes).pendingCount(), 0);
  appended.commit();
  for (const c4_Prop* prop : {static_cast<const c4_Prop*>(&kBytes),
                              static_cast<const c4_Prop*>(&kText)}) {
    c4_FormatB& a = bytesFormat(written.view(), *prop);
    c4_FormatB& b = bytesFormat(appended.view(), *prop);
    EXPECT_EQ(ColumnBytes(a.dataColumn()), ColumnBytes(b.dataColumn()));
    EXPECT_EQ(ColumnBytes(a.sizesColumn()), ColumnBytes(b.sizesColumn()));
  }
  written.reload();
  written.expectAll("reloaded");
}

TEST(FormatBTest, WritesNearTheEndGoStraightIntoData) {
  auto storage = bytesStorage(std::vector<std::string>(100, "x"));
  storage->commit();
  auto copy = storage->reopen();
  c4_HandlerSeq& v = copy->view("v");
  c4_FormatB& format = bytesFormat(v, kBytes);
  v.writeCell(99 - c4_FormatB::kDirectRows + 1, kBytes, bytesValue("end"));
  EXPECT_EQ(format.pendingCount(), 0);
  v.writeCell(10, kBytes, bytesValue("middle"));
  v.writeCell(10, kBytes, bytesValue("middle, again"));
  EXPECT_EQ(format.pendingCount(), 1);
  EXPECT_EQ(readBytes(v, 10, kBytes), "middle, again");
  EXPECT_EQ(v.cellSize(10, kBytes.propId()), 13);
  // Inspecting data merges.
  EXPECT_EQ(format.dataColumn().columnSize(), 98 + 3 + 13);
  EXPECT_EQ(format.pendingCount(), 0);
  EXPECT_EQ(readBytes(v, 10, kBytes), "middle, again");
  EXPECT_EQ(readBytes(v, 11, kBytes), "x");
}

TEST(FormatBTest, PendingValuesGivenBackAreCopiedFirst) {
  // Values read from rows whose values wait aside point into the pending
  // store, which a merge empties; writing them elsewhere must not read
  // freed bytes.
  for (int length : {7, 5000}) {
    auto storage = bytesStorage(std::vector<std::string>(100, "x"));
    storage->commit();
    auto copy = storage->reopen();
    c4_HandlerSeq& v = copy->view("v");
    c4_Handler* column = v.handlerAt(0);
    const std::string value = pattern(length, 9);
    v.writeCell(50, kBytes, bytesValue(value));
    ASSERT_EQ(bytesFormat(v, kBytes).pendingCount(), 1);
    int size = 0;
    const void* held = column->getItem(50, size);
    column->setItem(60, c4_ByteBuf(held, size));
    held = column->getItem(50, size);
    column->insertValues(10, c4_ByteBuf(held, size), 2);  // merges first
    EXPECT_EQ(bytesFormat(v, kBytes).pendingCount(), 0);
    EXPECT_EQ(readBytes(v, 10, kBytes), value) << length;
    EXPECT_EQ(readBytes(v, 11, kBytes), value) << length;
    EXPECT_EQ(readBytes(v, 52, kBytes), value) << length;
    EXPECT_EQ(readBytes(v, 62, kBytes), value) << length;
    EXPECT_EQ(readBytes(v, 9, kBytes), "x") << length;
  }
}

TEST(FormatBTest, MemoOfAPendingValueHoldsThatValue) {
  auto storage = bytesStorage(std::vector<std::string>(100, "old"));
  storage->commit();
  auto copy = storage->reopen();
  c4_HandlerSeq& v = copy->view("v");
  c4_FormatB& format = bytesFormat(v, kBytes);
  v.writeCell(20, kBytes, bytesValue("pending"));
  c4_ColumnData* memo = format.memoColumn(20, true);
  ASSERT_NE(memo, &format.dataColumn());
  EXPECT_EQ(format.pendingCount(), 0);
  EXPECT_EQ(ColumnBytes(*memo),
            std::vector<uint8_t>({'p', 'e', 'n', 'd', 'i', 'n', 'g'}));
  EXPECT_EQ(readBytes(v, 20, kBytes), "pending");
  copy->commit();
  ASSERT_TRUE(copy->lastCommitAgreed());
  auto again = copy->reopen();
  EXPECT_EQ(readBytes(again->view("v"), 20, kBytes), "pending");
  EXPECT_EQ(readBytes(again->view("v"), 21, kBytes), "old");
}

// --- Memo lists read on first use ---

namespace {

// A datafile with the view t[id:I,blob:B] whose blobs are all memos.
class MemoFile {
 public:
  static constexpr int kRows = 24;

  MemoFile() {
    c4_StorageRoot db(file_.path(), c4_OpenMode::kReadWrite);
    c4_ViewHandle t = db.getAs("t[id:I,blob:B]");
    t.setRowCount(kRows);
    for (int row = 0; row < kRows; ++row) {
      t.cell(row, id_).setInt(row);
      const std::string value = blob(row);
      t.cell(row, blob_).setBytes(c4_ByteBuf(value.data(), int(value.size())));
    }
    EXPECT_TRUE(db.commit());
    EXPECT_EQ(bytesFormat(t, blob_).memoCount(), kRows);
  }

  static std::string blob(int row) { return pattern(20000 + row * 37, row); }

  const char* path() const { return file_.path(); }
  const c4_IntProp& id() const { return id_; }
  const c4_BytesProp& blobProp() const { return blob_; }

  void expectBlobs(const char* when) const {
    c4_StorageRoot db(file_.path(), c4_OpenMode::kReadOnly);
    const c4_ViewHandle t = db.view("t");
    ASSERT_EQ(t.rowCount(), kRows) << when;
    for (int row = 0; row < kRows; ++row) {
      // Compared as a whole: a mismatch of 20000 bytes is not printed.
      EXPECT_TRUE(bytesOf(t.cell(row, blob_).asBytes()) == blob(row))
          << when << ", row " << row;
    }
  }

 private:
  ScratchFile file_;
  const c4_IntProp id_{"id"};
  const c4_BytesProp blob_{"blob"};
};

}  // namespace

TEST(FormatBLazyMemoTest, ReadOnlyOpenReadsTheMemoListOnFirstUse) {
  MemoFile file;
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadOnly);
  const c4_ViewHandle t = db.view("t");
  ASSERT_EQ(t.rowCount(), MemoFile::kRows);
  EXPECT_EQ(t.cell(5, file.id()).asInt(), 5);
  c4_FormatB& format = bytesFormat(t, file.blobProp());
  EXPECT_FALSE(format.memoListRead());
  EXPECT_TRUE(bytesOf(t.cell(11, file.blobProp()).asBytes()) ==
              MemoFile::blob(11));
  EXPECT_TRUE(format.memoListRead());
  EXPECT_EQ(format.memoCount(), MemoFile::kRows);
}

TEST(FormatBLazyMemoTest, CommitsWithoutTouchingTheColumnKeepItsMemos) {
  // Each commit writes other columns into free space; memo columns the
  // free-space map did not know of would be overwritten.
  for (c4_OpenMode mode : {c4_OpenMode::kReadWrite, c4_OpenMode::kExtend}) {
    MemoFile file;
    for (int step = 0; step < 3; ++step) {
      c4_StorageRoot db(file.path(), mode);
      c4_ViewHandle t = db.view("t");
      if (mode == c4_OpenMode::kReadWrite) {
        EXPECT_TRUE(bytesFormat(t, file.blobProp()).memoListRead());
      }
      for (int row = 0; row < MemoFile::kRows; ++row)
        t.cell(row, file.id()).setInt(1000 * step + row);
      c4_ViewHandle more = db.getAs("more[filler:B]");
      const std::string filler = pattern(30000 + 9000 * step, step);
      c4_RowValue value;
      value.cell(c4_BytesProp("filler"))
          .setBytes(c4_ByteBuf(filler.data(), int(filler.size())));
      more.append(value);
      ASSERT_TRUE(db.commit())
          << "mode " << static_cast<int>(mode) << ", step " << step;
    }
    file.expectBlobs(mode == c4_OpenMode::kReadWrite ? "mode 1" : "mode 2");
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadOnly);
    EXPECT_EQ(db.view("t").cell(3, file.id()).asInt(), 2003);
  }
}

TEST(FormatBLazyMemoTest, MemosReadLateSurviveChangesAndRollback) {
  MemoFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    c4_ViewHandle t = db.view("t");
    t.cell(3, file.blobProp()).setBytes(c4_ByteBuf("short", 5));
    t.removeAt(0, 1);
    ASSERT_TRUE(db.rollback());
    c4_ViewHandle again = db.view("t");
    EXPECT_TRUE(bytesOf(again.cell(3, file.blobProp()).asBytes()) ==
                MemoFile::blob(3));
    EXPECT_TRUE(db.commit());
  }
  file.expectBlobs("after a rollback and a commit");
}

// A large value that lies unchanged in a mapped datafile is handed out
// whole, straight from the mapping, without a copy; a changed one no
// longer is.
TEST(FormatBMapped, UnchangedMemoComesWholeFromTheMapping) {
  const int kSize = 100000;
  std::vector<uint8_t> pattern(kSize);
  for (int i = 0; i < kSize; ++i)
    pattern[size_t(i)] = uint8_t(i * 7 + i / 4096);
  ScratchFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    c4_ViewHandle v = db.getAs("v[b:B]");
    v.setRowCount(1);
    ASSERT_TRUE(v.cell(0, c4_Prop('B', "b"))
                    .setBytes(c4_ByteBuf(pattern.data(), kSize)));
    ASSERT_TRUE(db.commit());
  }
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  const c4_Strategy* strategy = db.strategy();
  ASSERT_TRUE(strategy->isMapped());
  const c4_Prop prop('B', "b");
  c4_CellRef cell = db.view("v").cell(0, prop);
  auto inMap = [&](const uint8_t* p) {
    return p >= strategy->mapStart &&
           p < strategy->mapStart + strategy->dataSize;
  };
  const c4_ByteBuf whole = cell.access(0, 0, true);
  ASSERT_EQ(whole.size(), kSize);
  EXPECT_TRUE(inMap(whole.data()));
  EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), whole.data()));
  const c4_ByteBuf part = cell.access(5000, 10000, true);
  EXPECT_EQ(part.size(), 10000);
  EXPECT_EQ(part.data(), whole.data() + 5000);

  const uint8_t x = 'x';
  ASSERT_TRUE(cell.modify(c4_ByteBuf(&x, 1), 0, 0));
  const c4_ByteBuf changed = cell.access(0, 0, true);
  EXPECT_FALSE(inMap(changed.data()));
  EXPECT_LT(changed.size(), kSize);
  EXPECT_EQ(changed.data()[0], 'x');
  // The rest still comes from the mapping, in runs that add up.
  int total = 0;
  while (total < kSize) {
    const c4_ByteBuf run = cell.access(total, 0, true);
    ASSERT_GT(run.size(), 0);
    total += run.size();
  }
  EXPECT_EQ(total, kSize);
}
