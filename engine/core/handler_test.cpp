// Tests for the shared c4_Handler operations on TestColumn: moving values,
// comparing against a value fetched through the same scratch buffer.

#include "core/handler.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_column.h"
#include "testing/test_table.h"

namespace {

std::string texts(TestColumn& column) {
  std::string out;
  c4_ByteBuf buf;
  for (int r = 0; r < column.rows(); ++r) {
    column.fetchValue(r, buf, true);
    out += reinterpret_cast<const char*>(buf.data());
  }
  return out;
}

}  // namespace

TEST(HandlerTest, MoveValue) {
  const struct {
    int from, to;
    const char* expected;
  } cases[] = {{2, 0, "CAB"}, {0, 2, "BAC"}, {0, 3, "BCA"}, {1, 1, "ABC"}};
  for (const auto& c : cases) {
    TestColumn column(c4_StringProp("letters"));
    // Inserting at row 0 in reverse order leaves the rows as A, B, C.
    column.insertValues(0, textValue("C"), 1);
    column.insertValues(0, textValue("B"), 1);
    column.insertValues(0, textValue("A"), 1);
    column.moveValue(c.from, c.to);
    EXPECT_EQ(texts(column), c.expected) << c.from << "->" << c.to;
  }
}

TEST(HandlerTest, CompareValueCopiesScratchValueFirst) {
  TestColumn column(c4_IntProp("n"));
  column.insertValues(0, intValue(5), 1);
  column.insertValues(1, intValue(9), 1);
  c4_ByteBuf other;
  column.fetchValue(1, other, false);  // borrows the scratch buffer
  // other still refers to row 1's 9, so comparing row 0's 5 against it must give a negative result
  // even though row 0 is fetched through the same scratch buffer.
  EXPECT_LT(column.compareValue(0, other), 0);
  column.fetchValue(0, other, false);
  EXPECT_GT(column.compareValue(1, other), 0);
}

TEST(HandlerTest, ClearedValueFollowsTheType) {
  c4_ByteBuf buf;
  // A 'D' (double) column clears to 8 bytes, a text column to 1.
  TestColumn(c4_Prop('D', "d")).clearedValue(buf);
  EXPECT_EQ(buf.size(), 8);
  TestColumn(c4_StringProp("s")).clearedValue(buf);
  EXPECT_EQ(buf.size(), 1);
}
