// Tests for c4_RowValue: detached rows made empty, from other rows, merged
// and used as keys.

#include "core/row_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sequence.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"

namespace {

// Properties shared at file scope; the tests compare their ids against the columns of the private
// tables.
const c4_IntProp a("a");
const c4_StringProp s("s");
const c4_ViewProp kids("kids");

// Each column of the private table is one property written into the row.
int propertyCount(const c4_RowValue& row) {
  return row.cursor().sequence->handlerCount();
}

}  // namespace

TEST(RowValue, StartsAsOneRowWithoutProperties) {
  const c4_RowValue row;
  EXPECT_EQ(row.cursor().index, 0);
  EXPECT_EQ(row.cursor().sequence->rowCount(), 1);
  EXPECT_EQ(propertyCount(row), 0);
  // Size -1 means the table has no column for a, since nothing has been written to it.
  EXPECT_EQ(row.cell(a).size(), -1);
}

TEST(RowValue, PropertiesKeepTheOrderOfFirstWrite) {
  c4_RowValue row;
  row.cell(s).setText("x");
  row.cell(a).setInt(1);
  // Writing s a second time reuses its column, so the order stays s then a.
  row.cell(s).setText("y");
  ASSERT_EQ(propertyCount(row), 2);
  const c4_ViewHandle view(row.cursor().sequence);
  EXPECT_EQ(view.nthProperty(0).propId(), s.propId());
  EXPECT_EQ(view.nthProperty(1).propId(), a.propId());
  EXPECT_EQ(row.cell(s).asText(), std::string("y"));
}

TEST(RowValue, CopiesAreIndependent) {
  c4_ViewHandle view = viewOfInts(a, {5, 6});
  c4_RowValue copy(view.row(1));
  EXPECT_EQ(copy.cell(a).asInt(), 6);
  // The copy has its own table, so changing the view's row leaves the copy at 6.
  view.cell(1, a).setInt(60);
  EXPECT_EQ(copy.cell(a).asInt(), 6);

  c4_RowValue second(copy);
  second.cell(a).setInt(7);
  EXPECT_EQ(copy.cell(a).asInt(), 6);
  // Copying a row value builds a further private table rather than sharing the source's.
  EXPECT_NE(second.cursor().sequence, copy.cursor().sequence);
}

TEST(RowValue, CopiesSubviewsDeeply) {
  c4_RowValue parent;
  ASSERT_TRUE(parent.cell(kids).setView(viewOfInts(a, {1})));
  c4_ViewHandle sub = parent.cell(kids).asView();
  c4_RowValue copy(parent);
  // Changing the original subview after the copy shows whether the copy holds its own subview
  // rather than the same one.
  sub.cell(0, a).setInt(2);
  const c4_ViewHandle copied = copy.cell(kids).asView();
  EXPECT_NE(copied.sequence(), sub.sequence());
  EXPECT_EQ(intsOf(copied, a), std::vector<int>{1});
  EXPECT_EQ(intsOf(parent.cell(kids).asView(), a), std::vector<int>{2});
}

TEST(RowValue, AssignmentSetsValuesAndDefaultsTheRest) {
  c4_RowValue row = c4_RowValue::of(a, 1);
  row.cell(s).setText("keep the column");
  // The source lacks s, so s keeps its column but is reset to its default, the empty text.
  row = c4_RowValue::of(a, 2);
  EXPECT_EQ(row.cell(a).asInt(), 2);
  ASSERT_EQ(propertyCount(row), 2);
  EXPECT_EQ(row.cell(s).asText(), std::string(""));

  row.cell(s).setText("self");
  const c4_RowValue& same = row;
  // Both this and the cursor assignment below name the row itself, which isSameRow detects, so
  // "self" survives.
  row = same;  // the same row: nothing happens
  row = row.cursor();
  EXPECT_EQ(row.cell(s).asText(), std::string("self"));
}

TEST(RowValue, MergeAddsAndOverridesProperties) {
  c4_RowValue row = c4_RowValue::of(a, 1);
  row.cell(s).setText("old");
  c4_RowValue other = c4_RowValue::of(s, "new");
  const c4_IntProp b("b");
  other.cell(b).setInt(3);
  row.mergeFrom(other);
  EXPECT_EQ(row.cell(a).asInt(), 1);
  EXPECT_EQ(row.cell(s).asText(), std::string("new"));
  EXPECT_EQ(row.cell(b).asInt(), 3);
  // The row converts to its own cursor, which mergeFrom recognises by its table and ignores.
  row.mergeFrom(row);  // merging with itself changes nothing
  EXPECT_EQ(row.cell(s).asText(), std::string("new"));
  EXPECT_EQ(propertyCount(row), 3);
}

TEST(RowValue, SumHoldsLeftPropertiesThenRight) {
  const c4_RowValue sum = c4_RowValue::of(s, "x") + c4_RowValue::of(a, 4);
  const c4_ViewHandle view(sum.cursor().sequence);
  ASSERT_EQ(view.propertyCount(), 2);
  // Left properties come first: s from the left operand precedes a.
  EXPECT_EQ(view.nthProperty(0).propId(), s.propId());
  EXPECT_EQ(sum.cell(s).asText(), std::string("x"));
  EXPECT_EQ(sum.cell(a).asInt(), 4);
  const c4_RowValue right = c4_RowValue::of(s, "x") + c4_RowValue::of(s, "y");
  EXPECT_EQ(right.cell(s).asText(), std::string("y"));
}

TEST(RowValue, ComparesAsARow) {
  const c4_ViewHandle view = viewOfTexts(s, {"abc"});
  // Texts compare ignoring case, so "ABC" equals "abc", while "abd" is greater because d follows
  // c, and a null text orders before "abc".
  EXPECT_TRUE(c4_RowValue::of(s, "ABC") == view.row(0));
  EXPECT_TRUE(c4_RowValue::of(s, "abd") > view.row(0));
  EXPECT_TRUE(c4_RowValue::of(s, static_cast<const char*>(nullptr)) <
              view.row(0));
}
