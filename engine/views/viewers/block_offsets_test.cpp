// Tests for c4_BlockOffsets: locating rows and separators, the arithmetic
// of splitting, joining and dropping blocks, and refusing sizes that pass
// INT_MAX.

#include "views/viewers/block_offsets.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Sizes = std::vector<int64_t>;

// Each block's size, from the offsets.
std::vector<int> sizesOf(const c4_BlockOffsets& offsets) {
  std::vector<int> sizes;
  for (int b = 0; b < offsets.blocks(); ++b) sizes.push_back(offsets.rowsIn(b));
  return sizes;
}

}  // namespace

TEST(BlockOffsets, LocatesRowsAndSeparators) {
  // Blocks of 3, 0 and 2 rows: a b c | | d e, separators at 3 and 4.
  c4_BlockOffsets offsets;
  ASSERT_TRUE(offsets.assign(Sizes{3, 0, 2}));
  EXPECT_EQ(offsets.rowCount(), 7);
  struct Case {
    int row, block, inBlock;
  };
  const Case cases[] = {
      {0, 0, 0}, {2, 0, 2}, {3, 0, 3},  // separator 0: past block 0's end
      {4, 1, 0},                        // separator 1 after the empty block
      {5, 2, 0}, {6, 2, 1}, {7, 2, 2},  // the row count: the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    const c4_BlockOffsets::Location at = offsets.locate(c.row);
    EXPECT_EQ(at.block, c.block);
    EXPECT_EQ(at.row, c.inBlock);
  }
}

TEST(BlockOffsets, SplitMergeAndDropKeepPositionsInStep) {
  c4_BlockOffsets offsets;
  ASSERT_TRUE(offsets.assign(Sizes{10, 4}));
  offsets.split(0, 2, 2, 3);  // 2 | 3 | 3 and the 4-row block
  EXPECT_EQ(sizesOf(offsets), (std::vector<int>{2, 3, 3, 4}));
  EXPECT_EQ(offsets.rowCount(), 15);
  offsets.merge(1);  // 3 + separator + 3
  EXPECT_EQ(sizesOf(offsets), (std::vector<int>{2, 7, 4}));
  offsets.shiftFrom(1, -2);
  EXPECT_EQ(sizesOf(offsets), (std::vector<int>{2, 5, 4}));
  offsets.dropBlocks(0, 1);  // block 1 and separator 0 go
  EXPECT_EQ(sizesOf(offsets), (std::vector<int>{2, 4}));
  EXPECT_EQ(offsets.rowCount(), 7);
  offsets.dropBlocks(0, 1);  // the last block: block 0 becomes the last
  EXPECT_EQ(sizesOf(offsets), (std::vector<int>{2}));
  EXPECT_EQ(offsets.rowCount(), 2);
}

TEST(BlockOffsets, RefusesBlocksPastTheLargestRowCount) {
  c4_BlockOffsets offsets;
  EXPECT_TRUE(offsets.assign(Sizes{INT_MAX - 1, 0}));
  EXPECT_EQ(offsets.rowCount(), INT_MAX);
  EXPECT_FALSE(offsets.assign(Sizes{INT_MAX - 1, 1}));
  EXPECT_EQ(offsets.blocks(), 0);
  EXPECT_FALSE(offsets.assign(Sizes{1LL << 40}));
  EXPECT_FALSE(offsets.assign(Sizes{5, -1}));
  EXPECT_EQ(offsets.rowCount(), 0);
}
