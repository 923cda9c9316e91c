// Tests for c4_MemoSet: memos kept in row order, made from their stored
// location only when first looked up, moving with inserted and removed
// rows.

#include "persist/formats/format_memos.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/column_data.h"

TEST(MemoSetTest, StoredMemosBecomeColumnsOnFirstLookup) {
  c4_MemoSet memos(nullptr);
  EXPECT_TRUE(memos.appendStored(2, 100, 30));
  EXPECT_TRUE(memos.appendStored(5, 200, 0));
  // Rows must ascend.
  EXPECT_FALSE(memos.appendStored(5, 300, 1));
  EXPECT_FALSE(memos.appendStored(4, 300, 1));
  EXPECT_EQ(memos.count(), 2);
  EXPECT_EQ(memos.find(3), nullptr);

  c4_ColumnData* two = memos.find(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->filePosition(), 100);
  EXPECT_EQ(two->columnSize(), 30);
  EXPECT_FALSE(two->isDirty());
  EXPECT_EQ(memos.find(2), two);  // made once
  c4_ColumnData* five = memos.find(5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->columnSize(), 0);
  EXPECT_FALSE(five->isDirty());  // an empty stored memo is clean too
}

TEST(MemoSetTest, RowsMoveWithInsertsAndRemoves) {
  c4_MemoSet memos(nullptr);
  memos.appendStored(1, 10, 1);
  memos.appendStored(4, 20, 2);
  memos.put(8, std::make_unique<c4_ColumnData>(nullptr));
  memos.insertRows(2, 3);  // 1, 7, 11
  EXPECT_NE(memos.find(7), nullptr);
  EXPECT_EQ(memos.find(7)->filePosition(), 20);
  EXPECT_NE(memos.find(11), nullptr);
  memos.removeRows(5, 3);  // 7 goes; 11 becomes 8
  EXPECT_EQ(memos.count(), 2);
  EXPECT_EQ(memos.find(7), nullptr);
  EXPECT_NE(memos.find(8), nullptr);
  std::unique_ptr<c4_ColumnData> taken = memos.take(1);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->filePosition(), 10);
  EXPECT_EQ(memos.take(1), nullptr);
  EXPECT_EQ(memos.count(), 1);
}
