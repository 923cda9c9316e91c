// Tests for the shared c4_Sequence algorithms, run on TestTable: row moves,
// inserts that add columns, row replacement, row ordering, cell writes,
// resizing and the column cache.

#include "core/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/handler.h"
#include "core/prop_registry.h"
#include "core/value_types.h"
#include "testing/test_table.h"

namespace {

// A table of one text column holding the given rows; held by the fixture.
class SequenceTest : public ::testing::Test {
 protected:
  c4_StringProp name_{"name"};
  c4_IntProp age_{"age"};

  // Each table takes one reference here and gives it up in TearDown. Without it the use count
  // would start at 0, and the first cursor or view that released the table would delete it while
  // the test still used it.
  TestTable* table(std::vector<const char*> names) {
    auto* t = new TestTable();
    t->addRef();
    held_.push_back(t);
    for (const char* n : names) appendText(*t, name_, n);
    return t;
  }

  // Joins the name cells of all rows in order, so a four-row table named A to D reads "ABCD". Rows
  // that hold the default empty name add nothing, which is why Resize still reads "abc" after
  // growing to five rows.
  std::string names(c4_Sequence& seq) {
    std::string out;
    for (int r = 0; r < seq.rowCount(); ++r) out += readText(seq, r, name_);
    return out;
  }

  void TearDown() override {
    // Gives up the one reference that table() took for each table.
    for (c4_Sequence* s : held_) s->release();
  }

 private:
  std::vector<c4_Sequence*> held_;
};

}  // namespace

// Each case follows the rule that the moved row ends up in front of the row that was at `to`. From
// 0 to 2 puts A before C, giving BACD. A `to` of 4 (rowCount) puts the row last, giving BCDA.
// Equal indexes leave the order as it was.
TEST_F(SequenceTest, MoveRow) {
  const struct {
    int from, to;
    const char* expected;
  } cases[] = {
      {0, 2, "BACD"}, {3, 0, "DABC"}, {1, 1, "ABCD"},
      {0, 4, "BCDA"}, {2, 1, "ACBD"},
  };
  for (const auto& c : cases) {
    TestTable* t = table({"A", "B", "C", "D"});
    t->moveRow(c.from, c.to);
    EXPECT_EQ(names(*t), c.expected) << c.from << "->" << c.to;
  }
}

// The source row has an age column that t lacks, so the insert adds that column. The old rows a
// and b read age 0 and the two copies read 42. Every column must report 4 rows, so the new column
// was filled for the old rows too.
TEST_F(SequenceTest, InsertAddsMissingColumnWithDefaults) {
  TestTable* t = table({"a", "b"});
  TestTable* source = table({"new"});
  source->writeCell(0, age_, intValue(42));

  t->insertRowsAt(1, c4_RowCursor(source, 0), 2);
  ASSERT_EQ(t->rowCount(), 4);
  EXPECT_EQ(names(*t), "anewnewb");
  const int ages[] = {0, 42, 42, 0};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(readInt(*t, r, age_), ages[r]) << r;
  for (int c = 0; c < t->handlerCount(); ++c)
    EXPECT_EQ(t->column(c)->rows(), 4) << c;
}

// A thousand equal rows must reach the column through a single insert call, not one call per row.
TEST_F(SequenceTest, InsertStoresEqualRowsWithOneCallPerColumn) {
  TestTable* t = table({"a"});
  TestTable* source = table({"x"});
  const int before = t->column(0)->insertCalls();
  t->insertRowsAt(0, c4_RowCursor(source, 0), 1000);
  EXPECT_EQ(t->column(0)->insertCalls(), before + 1);
  EXPECT_EQ(t->rowCount(), 1001);
}

// Subview cells are set one row at a time, so the three inserted rows give three setItem calls.
// Row 2 still reads back the same subview sequence.
TEST_F(SequenceTest, InsertGivesEverySubviewRowItsOwnValue) {
  c4_ViewProp kids("kids");
  TestTable* t = table({});
  TestTable* source = table({"x"});
  TestTable* subview = table({"child"});
  source->writeCell(0, kids, c4_ValueTypes::subviewValue(subview));

  t->insertRowsAt(0, c4_RowCursor(source, 0), 3);
  TestColumn* column = t->column(t->findColumn(kids.propId()));
  EXPECT_EQ(column->setItemCalls(), 3);
  c4_ByteBuf value;
  t->readCell(2, kids.propId(), value);
  EXPECT_EQ(c4_ValueTypes::subviewOf(value), subview);
}

// The source cursor is t's own row 1. Both copies get "b" and age 7, giving "bbab". Row "a", now
// at index 2, keeps its default age.
TEST_F(SequenceTest, InsertFromOwnRow) {
  TestTable* t = table({"a", "b"});
  t->writeCell(1, age_, intValue(7));
  t->insertRowsAt(0, c4_RowCursor(t, 1), 2);
  EXPECT_EQ(names(*t), "bbab");
  EXPECT_EQ(readInt(*t, 0, age_), 7);
  EXPECT_EQ(readInt(*t, 2, age_), 0);
}

// The source lacks age, so row 0's age of 5 drops back to the default 0 instead of staying.
// Copying row 0 onto row 1 of the same table then gives "zz".
TEST_F(SequenceTest, SetRowFromDefaultsWhatTheSourceLacks) {
  TestTable* t = table({"a", "b"});
  t->writeCell(0, age_, intValue(5));
  TestTable* source = table({"z"});
  t->setRowFrom(0, c4_RowCursor(source, 0));
  EXPECT_EQ(names(*t), "zb");
  EXPECT_EQ(readInt(*t, 0, age_), 0);

  t->setRowFrom(1, c4_RowCursor(t, 0));  // from its own row
  EXPECT_EQ(names(*t), "zz");
}

// Text ordering ignores case, so "abc" equals "ABC" and the cursor == follows it. isSameRow still
// tells the two tables apart. "ABC" orders before "abd" because c < d.
TEST_F(SequenceTest, CompareRowOrdersTextIgnoringCase) {
  TestTable* lower = table({"abc"});
  TestTable* upper = table({"ABC"});
  TestTable* other = table({"abd"});
  EXPECT_EQ(lower->compareRow(0, c4_RowCursor(upper, 0)), 0);
  EXPECT_TRUE(c4_RowCursor(lower, 0) == c4_RowCursor(upper, 0));
  EXPECT_FALSE(c4_RowCursor(lower, 0).isSameRow(c4_RowCursor(upper, 0)));
  EXPECT_TRUE(c4_RowCursor(upper, 0) < c4_RowCursor(other, 0));
  EXPECT_TRUE(c4_RowCursor(other, 0) >= c4_RowCursor(lower, 0));
}

// Left has columns a and name, right has only a. Right's missing name compares as its default, so
// an empty left name gives 0 and "x" orders after it. With right on the left only its own column a
// is compared, so left's name is never read.
TEST_F(SequenceTest, CompareRowTakesMissingRightPropertyAsDefault) {
  c4_IntProp a("a");
  TestTable* left = table({});
  left->resize(1);
  left->writeCell(0, a, intValue(1));
  left->writeCell(0, name_, textValue(""));
  TestTable* right = table({});
  right->resize(1);
  right->writeCell(0, a, intValue(1));
  EXPECT_EQ(left->compareRow(0, c4_RowCursor(right, 0)), 0);
  left->writeCell(0, name_, textValue("x"));
  EXPECT_GT(left->compareRow(0, c4_RowCursor(right, 0)), 0);
  // Properties only the right row has are ignored.
  EXPECT_EQ(right->compareRow(0, c4_RowCursor(left, 0)), 0);
}

TEST_F(SequenceTest, CompareRowWithinOneColumnScratch) {
  // Both values come out of the same column, through one scratch buffer.
  TestTable* t = table({"a", "b"});
  t->writeCell(0, age_, intValue(1));
  t->writeCell(1, age_, intValue(2));
  c4_IntProp onlyAge("age");
  // Both values come from t's age column, so 1 against 2 orders negative and 2 against 1 positive.
  EXPECT_LT(t->compareRow(0, c4_RowCursor(t, 1)), 0);
  EXPECT_GT(t->compareRow(1, c4_RowCursor(t, 0)), 0);
}

// Empty bytes store the default value: an int cell of 4 bytes reading 0, and a text cell of 1 byte
// that is only its terminating NUL.
TEST_F(SequenceTest, WriteCellWithEmptyBytesStoresDefault) {
  TestTable* t = table({"a"});
  t->writeCell(0, age_, intValue(9));
  t->writeCell(0, age_, c4_ByteBuf());
  EXPECT_EQ(t->cellSize(0, age_.propId()), 4);
  EXPECT_EQ(readInt(*t, 0, age_), 0);
  t->writeCell(0, name_, c4_ByteBuf());
  EXPECT_EQ(t->cellSize(0, name_.propId()), 1);  // just the NUL
}

// A property without a column reads as absent everywhere. Id -1 becomes a huge slot in findColumn,
// misses the cache and falls through to the search, which also gives -1.
TEST_F(SequenceTest, MissingPropertyReadsAsAbsent) {
  TestTable* t = table({"a"});
  c4_ByteBuf buf;
  EXPECT_FALSE(t->readCell(0, age_.propId(), buf));
  EXPECT_EQ(t->cellSize(0, age_.propId()), -1);
  EXPECT_EQ(t->findColumn(age_.propId()), -1);
  EXPECT_EQ(t->findColumn(-1), -1);
}

// Growing adds default rows, whose names are 1-byte empty texts, so the names stay "abc".
// Shrinking to 0 also trims the column to 0 rows. A table with no columns still counts its 7 rows.
TEST_F(SequenceTest, Resize) {
  TestTable* t = table({"a", "b", "c"});
  t->resize(5);
  EXPECT_EQ(names(*t), "abc");
  EXPECT_EQ(t->cellSize(4, name_.propId()), 1);
  t->resize(0);
  EXPECT_EQ(t->rowCount(), 0);
  EXPECT_EQ(t->column(0)->rows(), 0);

  TestTable* bare = table({});
  bare->resize(7);
  EXPECT_EQ(bare->rowCount(), 7);
  EXPECT_EQ(bare->handlerCount(), 0);
}

// This prop has a different type and an upper-case name, yet it resolves to the existing column 0
// and adds nothing. age_ then gets the next index, 1, and findColumn finds it there.
TEST_F(SequenceTest, EnsureColumnReturnsExistingColumn) {
  TestTable* t = table({"a"});
  c4_Prop sameNameOtherType('B', "NAME");
  EXPECT_EQ(t->ensureColumn(sameNameOtherType), 0);
  EXPECT_EQ(t->handlerCount(), 1);
  EXPECT_EQ(t->ensureColumn(age_), 1);
  EXPECT_EQ(t->findColumn(age_.propId()), 1);
}

// Growing one row and then writing it builds views of int rows. {1,2} against {1,2,3} runs out
// first and gives -1. {1,3} differs at row 1, where 3 > 2, and gives 1. Null counts as an empty
// view.
TEST_F(SequenceTest, CompareViews) {
  c4_IntProp v("v");
  auto view = [&](std::vector<int> values) {
    TestTable* t = table({});
    for (int x : values) {
      t->resize(t->rowCount() + 1);
      t->writeCell(t->rowCount() - 1, v, intValue(x));
    }
    return t;
  };
  EXPECT_EQ(c4_Sequence::compareViews(view({1, 2}), view({1, 2, 3})), -1);
  EXPECT_EQ(c4_Sequence::compareViews(view({1, 3}), view({1, 2, 3})), 1);
  EXPECT_EQ(c4_Sequence::compareViews(view({1, 2}), view({1, 2})), 0);
  EXPECT_EQ(c4_Sequence::compareViews(nullptr, view({})), 0);
  EXPECT_EQ(c4_Sequence::compareViews(view({0}), nullptr), 1);
}

// The second call copies from first + 2, which points into the buffer's own earlier content, and
// must still give the right text.
TEST_F(SequenceTest, TempBufferCopiesText) {
  TestTable* t = table({});
  const char* first = t->useTempBuffer("a longer text than sixteen bytes");
  EXPECT_STREQ(first, "a longer text than sixteen bytes");
  EXPECT_STREQ(t->useTempBuffer(first + 2), "longer text than sixteen bytes");
}

TEST_F(SequenceTest, PropertyWithoutIdCannotBeWritten) {
  // Hold every free id of the process-wide registry, so that one more
  // name gets none.
  std::vector<c4_Prop> held;
  // At most kMaxIds + 1 names are asked for, so the registry must run out. The loop stops at the
  // first name given kNoId.
  for (int i = 0; i <= c4_PropRegistry::kMaxIds; ++i) {
    held.emplace_back('I', ("SequenceTest_fill_" + std::to_string(i)).c_str());
    if (held.back().propId() == c4_PropRegistry::kNoId) break;
  }
  ASSERT_EQ(held.back().propId(), c4_PropRegistry::kNoId);
  const c4_Prop& orphan = held.back();

  // For the name without an id, ensureColumn fails, the write adds no column, the read finds
  // nothing and the name is empty.
  TestTable* t = table({"a"});
  EXPECT_EQ(t->ensureColumn(orphan), -1);
  t->writeCell(0, orphan, intValue(3));
  EXPECT_EQ(t->handlerCount(), 1);
  c4_ByteBuf buf;
  EXPECT_FALSE(t->readCell(0, orphan.propId(), buf));
  EXPECT_TRUE(orphan.propName().isEmpty());
}
