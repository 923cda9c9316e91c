// Tests for c4_CustomSeq and c4_CustomHandler: how a viewer is shown as a
// view (columns, row count, values and defaults, sizes), what reaches the
// viewer (writes, inserts, removals, searches) and what never does (new
// columns, moves, relocation of rows).

#include "views/custom_seq.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/handler.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/value_types.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"
#include "views/custom_handler.h"
#include "views/custom_viewer.h"

namespace {

// The positions of a, b, s and v in the viewer's structure are the column numbers 0 to 3 seen in
// the logged calls; extra is never part of the structure and stands for a property the view lacks.
const c4_IntProp a("a");
const c4_IntProp b("b");
const c4_StringProp s("s");
const c4_ViewProp v("v");
const c4_IntProp extra("extra");

// Columns a, b, s, v; rows of a = 10 * row, b = 10 * row + 1, s = "t" and
// the row, v = a shared subview; rows listed in missing give no values.
// Records what reaches it and answers as configured.
class ScriptedViewer : public c4_CustomViewer {
 public:
  // Shared by a test and its viewer: the test sets the answers before building the view and reads
  // the calls afterwards. Each test declares its Log before the view, so the view, destroyed
  // first, never refers to a log that is gone.
  struct Log {
    std::vector<std::string> calls;
    bool accept = false;
    int findFirst = 0;
    int findCount = 0;
  };

  // The subview is built once, so the v cell of every row shows the same three-row view of a.
  ScriptedViewer(int rows, Log& log, std::vector<int> missing = {})
      : rows_(rows), log_(log), missing_(std::move(missing)) {
    subview_ = viewOfInts(a, {1, 2, 3});
  }

  c4_ViewHandle structure() override { return propertyList({a, b, s, v}); }
  int rowCount() override { return rows_; }
  // The key is ignored; the answer is whatever the test stored in the log before searching.
  int findKey(const c4_RowCursor&, int& count) override {
    count = log_.findCount;
    return log_.findFirst;
  }
  // Column 0 or 1 yields row * 10 + column as four bytes, e.g. row 4, column 1 gives 41. Column 2
  // yields the text with its NUL, held in text_ so the bytes outlive the call until the next text
  // read. Any other column yields the shared subview.
  bool readItem(int row, int column, c4_ByteBuf& bytes) override {
    for (int m : missing_)
      if (m == row) return false;
    if (column <= 1) {
      const int value = row * 10 + column;
      bytes = c4_ByteBuf(&value, 4, true);
    } else if (column == 2) {
      text_ = "t" + std::to_string(row);
      bytes = c4_ByteBuf(text_.c_str(), static_cast<int>(text_.size()) + 1);
    } else {
      bytes = c4_ValueTypes::subviewValue(subview_.sequence());
    }
    return true;
  }
  // Logs "write row column size" and answers accept, e.g. setInt(7) on row 2 of b logs "write 2 1
  // 4".
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override {
    log_.calls.push_back("write " + std::to_string(row) + " " +
                         std::to_string(column) + " " +
                         std::to_string(bytes.size()));
    return log_.accept;
  }
  // Logs the position and count only; the row to insert is not inspected.
  bool addRows(int pos, const c4_RowCursor&, int count) override {
    log_.calls.push_back("add " + std::to_string(pos) + " " +
                         std::to_string(count));
    return log_.accept;
  }
  bool dropRows(int pos, int count) override {
    log_.calls.push_back("drop " + std::to_string(pos) + " " +
                         std::to_string(count));
    return log_.accept;
  }

 private:
  int rows_;
  ScriptedViewer::Log& log_;
  std::vector<int> missing_;
  // The last text handed out by readItem; each text read overwrites it.
  std::string text_;
  c4_ViewHandle subview_;
};

// The view takes ownership of the viewer through the unique_ptr; the log stays with the caller.
c4_ViewHandle scripted(int rows, ScriptedViewer::Log& log,
                       std::vector<int> missing = {}) {
  return c4_CustomSeq::viewOf(
      std::make_unique<ScriptedViewer>(rows, log, std::move(missing)));
}

}  // namespace

// Only writes, inserts and removals are logged, so an empty log shows that reading never called
// any of them.
TEST(CustomSeq, ShowsTheViewersColumnsRowsAndValues) {
  ScriptedViewer::Log log;
  const c4_ViewHandle view = scripted(3, log);
  EXPECT_EQ(propNamesOf(view), "a,b,s,v");
  EXPECT_EQ(view.nthProperty(3).typeCode(), 'V');
  EXPECT_EQ(view.rowCount(), 3);
  // a and b follow readItem's formula: row 2 gives 20 and 21.
  EXPECT_EQ(intRowsOf(view, {a, b}), (IntRows{{0, 1}, {10, 11}, {20, 21}}));
  EXPECT_EQ(textsOf(view, s), (std::vector<std::string>{"t0", "t1", "t2"}));
  EXPECT_EQ(intsOf(view.cell(1, v).asView(), a), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(log.calls.empty());
}

// Row 1 is listed as missing, so readItem answers false for every column of it.
TEST(CustomSeq, ARowWithoutValuesReadsAsDefaults) {
  ScriptedViewer::Log log;
  const c4_ViewHandle view = scripted(2, log, {1});
  EXPECT_EQ(view.cell(1, a).asInt(), 0);
  EXPECT_EQ(view.cell(1, s).asText(), std::string(""));
  EXPECT_EQ(view.cell(1, v).asView().rowCount(), 0);
  c4_ByteBuf value;
  // Reading still succeeds because a is a column of the view; the value is its type's default,
  // four zero bytes.
  ASSERT_TRUE(view.cell(1, a).read(value));  // the column exists
  EXPECT_EQ(value.size(), 4);
  EXPECT_TRUE(value.isAllZero());
}

// Row 11 is stored as "t11" plus NUL, four bytes, yet its size is 3. A subview's size is its row
// count, missing row 3 gives 0, and extra, not a column, gives -1.
TEST(CustomSeq, SizesAreThoseOfStoredColumns) {
  ScriptedViewer::Log log;
  const c4_ViewHandle view = scripted(12, log, {3});
  EXPECT_EQ(view.cell(11, a).size(), 4);
  EXPECT_EQ(view.cell(11, s).size(), 3);  // "t11" without its NUL
  EXPECT_EQ(view.cell(11, v).size(), 3);  // the subview's rows
  EXPECT_EQ(view.cell(3, s).size(), 0);
  EXPECT_EQ(view.cell(3, v).size(), 0);
  EXPECT_EQ(view.cell(11, extra).size(), -1);
}

// Both values are fetched before either is checked, so handing out b's value for row 4 must not
// overwrite the one a handed out (40 and 41).
TEST(CustomSeq, EachColumnKeepsTheValueItHandedOut) {
  ScriptedViewer::Log log;
  const c4_ViewHandle view = scripted(5, log);
  c4_Sequence* seq = view.sequence();
  int lengthA = 0;
  int lengthB = 0;
  const void* first = seq->handlerAt(0)->getItem(4, lengthA);
  const void* second = seq->handlerAt(1)->getItem(4, lengthB);
  ASSERT_EQ(lengthA, 4);
  ASSERT_EQ(lengthB, 4);
  EXPECT_EQ(*static_cast<const int32_t*>(first), 40);
  EXPECT_EQ(*static_cast<const int32_t*>(second), 41);
}

TEST(CustomSeq, WritesGoToTheViewerWithTheColumnAndReportItsAnswer) {
  // Each write is forwarded whichever way the viewer answers, so the log is the same both times
  // and only the results follow accept.
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepting" : "refusing");
    ScriptedViewer::Log log;
    log.accept = accept;
    c4_ViewHandle view = scripted(3, log);
    EXPECT_EQ(view.cell(2, b).setInt(7), accept);
    // "xy" reaches the viewer as three bytes, the text and its NUL.
    EXPECT_EQ(view.cell(1, s).setText("xy"), accept);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"write 2 1 4", "write 1 2 3"}));
  }
}

TEST(CustomSeq, APropertyTheViewLacksIsNeitherWrittenNorAdded) {
  ScriptedViewer::Log log;
  log.accept = true;
  c4_ViewHandle view = scripted(3, log);
  // Refused without asking the viewer, though it accepts: the log checked below holds only the row
  // writes.
  EXPECT_FALSE(view.cell(0, extra).setInt(5));
  EXPECT_EQ(view.addProperty(extra), -1);
  // A whole row carrying an unknown property sets the known ones only
  // (those the row lacks to their defaults).
  c4_RowValue row;
  row.cell(extra).setInt(1);
  row.cell(a).setInt(2);
  // The row is written column by column in structure order: a with 2, b with its default, s as the
  // single NUL of an empty text and v as an empty subview value, eight bytes as logged.
  EXPECT_TRUE(view.setAtGrow(1, row));
  EXPECT_EQ(view.propertyCount(), 4);
  // extra was not added as a column by the row write.
  EXPECT_EQ(view.sequence()->findColumn(extra.propId()), -1);
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"write 1 0 4", "write 1 1 4",
                                      "write 1 2 1", "write 1 3 8"}));
  log.accept = false;
  // With the viewer refusing, the row write reports false.
  EXPECT_FALSE(view.setAtGrow(0, row));
}

// The viewer's row count is fixed at construction, so even accepted inserts and removals leave
// four rows.
TEST(CustomSeq, RowChangesGoToTheViewerAndMovesDoNothing) {
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepting" : "refusing");
    ScriptedViewer::Log log;
    log.accept = accept;
    c4_ViewHandle view = scripted(4, log);
    EXPECT_EQ(view.insertAt(2, c4_RowValue::of(a, 1), 3), accept);
    // removeAt gives no result; only the logged "drop 1 2" shows it was forwarded, and moveRow
    // adds nothing to the log.
    view.removeAt(1, 2);
    view.moveRow(0, 3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"add 2 3", "drop 1 2"}));
    EXPECT_EQ(view.rowCount(), 4);
  }
}

TEST(CustomSeq, RowsCannotBeRelocatedIntoOrOutOfAComputedView) {
  ScriptedViewer::Log log;
  log.accept = true;
  c4_ViewHandle view = scripted(2, log);
  // The clone has the same columns but is a view of its own, given two rows here.
  c4_ViewHandle table = view.clone();
  ASSERT_TRUE(table.setRowCount(2));
  // Both directions fail, and neither the table nor the viewer changes.
  EXPECT_FALSE(view.relocateRows(0, 1, table, 0));
  EXPECT_FALSE(table.relocateRows(0, 1, view, 0));
  EXPECT_EQ(table.rowCount(), 2);
  EXPECT_TRUE(log.calls.empty());
}

// findKey answers (first, count) narrow a search range to their overlap.
TEST(CustomSeq, SearchesAreNarrowedByTheViewersAnswer) {
  // Each case gives the viewer's findKey answer, the range passed in, and the result and range
  // expected back.
  struct Case {
    int findFirst, findCount;  // the viewer's answer
    int first, count;          // the range asked about
    bool result;
    int wantFirst, wantCount;
  };
  // Worked case: viewer 5+10 covers rows 5 to 14 and range 0+8 covers rows 0 to 7, so the overlap
  // is 5+3. With viewer 1+INT_MAX the sum 1 + INT_MAX would overflow, yet the range ends at 9,
  // giving 1+8. No overlap, or an empty range, gives false with count 0.
  const Case cases[] = {
      {2, 5, 0, 10, true, 2, 5},  // inside the range
      {0, 10, 3, 4, true, 3, 4},  // around the range
      {5, 10, 0, 8, true, 5, 3},  // overlapping its end
      {0, 3, 2, 6, true, 2, 1},   // overlapping its start
      {8, 2, 0, 5, false, 8, 0},  // after it
      {2, 0, 0, 5, false, 0, 0},  // nothing can match
      {-1, 0, 1, 4, true, 1, 4},  // the viewer cannot narrow
      {0, 5, 0, 0, false, 0, 0},  // an empty range
      {0, 5, 0, -3, false, 0, 0},
      {1, 2147483647, 0, 9, true, 1, 8},  // no overflow past INT_MAX
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("viewer " + std::to_string(c.findFirst) + "+" +
                 std::to_string(c.findCount) + ", range " +
                 std::to_string(c.first) + "+" + std::to_string(c.count));
    ScriptedViewer::Log log;
    log.findFirst = c.findFirst;
    log.findCount = c.findCount;
    const c4_ViewHandle view = scripted(10, log);
    int first = c.first;
    int count = c.count;
    // The key is an empty row; the viewer's answer does not depend on it.
    EXPECT_EQ(view.sequence()->narrowSearch(c4_RowValue(), first, count),
              c.result);
    EXPECT_EQ(first, c.wantFirst);
    EXPECT_EQ(count, c.wantCount);
  }
}

// Row 4 holds a = 40 inside the narrowed rows 3 and 4. Row 7 holds a = 70 but lies outside them,
// so find reports -1.
TEST(CustomSeq, FindUsesTheNarrowedRange) {
  ScriptedViewer::Log log;
  log.findFirst = 3;
  log.findCount = 2;
  const c4_ViewHandle view = scripted(10, log);
  EXPECT_EQ(view.find(c4_RowValue::of(a, 40)), 4);
  EXPECT_EQ(view.find(c4_RowValue::of(a, 70)), -1);  // outside the range
}
