// Tests of walking a column as runs of contiguous bytes.

#include "core/column_runs.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/column_data.h"
#include "testing/column_test_home.h"

namespace {

constexpr int kSeg = c4_ColumnData::kSegmentSize;

class ColumnRunsTest : public ::testing::Test {
 protected:
  ColumnRunsTest()
      : strategy(ColumnTestPattern(20000), true),
        home(&strategy),
        column(&home) {
    column.setLocation(8, 10000);
  }
  std::vector<uint8_t> expected(int from, int to) const {
    return std::vector<uint8_t>(strategy.image().begin() + 8 + from,
                                strategy.image().begin() + 8 + to);
  }

  ColumnTestStrategy strategy;
  ColumnTestHome home;
  c4_ColumnData column;
};

// Segments of a mapped column lie next to each other in the mapping, so
// the whole column comes as one run.
TEST_F(ColumnRunsTest, JoinsAdjacentMappedSegments) {
  c4_ColumnRuns runs(column, 0, 10000);
  ASSERT_TRUE(runs.next());
  EXPECT_EQ(runs.runLength(), 10000);
  EXPECT_EQ(runs.runPtr(), strategy.mapStart + 8);
  EXPECT_FALSE(runs.next());
}

TEST_F(ColumnRunsTest, LimitedRunsAreNotJoined) {
  c4_ColumnRuns runs(column, 100, 9000);
  std::vector<uint8_t> seen;
  std::vector<int> lengths;
  while (runs.next(3000)) {
    lengths.push_back(runs.runLength());
    seen.insert(seen.end(), runs.runPtr(), runs.runPtr() + runs.runLength());
  }
  // Pieces end at the limit or at a segment boundary.
  EXPECT_EQ(lengths, (std::vector<int>{3000, kSeg - 3100, 3000, 2 * kSeg - 7096,
                                       9000 - 2 * kSeg}));
  EXPECT_EQ(seen, expected(100, 9000));
}

TEST_F(ColumnRunsTest, RunsFollowTheGapAndCoverTheRange) {
  column.insertBytes(5000, 10, true);  // private segment, gap after 5010
  std::vector<uint8_t> want = expected(0, 10000);
  want.insert(want.begin() + 5000, 10, 0);
  c4_ColumnRuns runs(column, 0, column.columnSize());
  std::vector<uint8_t> seen;
  int count = 0;
  while (runs.next()) {
    ++count;
    seen.insert(seen.end(), runs.runPtr(), runs.runPtr() + runs.runLength());
  }
  EXPECT_GT(count, 1);
  EXPECT_EQ(seen, want);
}

TEST_F(ColumnRunsTest, ClipsTheRangeToTheColumn) {
  c4_ColumnRuns runs(column, 9990, 20000);
  ASSERT_TRUE(runs.next());
  EXPECT_EQ(runs.runLength(), 10);
  EXPECT_FALSE(runs.next());
  c4_ColumnRuns none(column, 50, 10);
  EXPECT_FALSE(none.next());
  EXPECT_FALSE(none.next(5));
}

// A joined run spans mapped segments; making it writable cuts it back to
// its first segment, copies that segment, and leaves the rest for later.
TEST_F(ColumnRunsTest, WritableRunStaysWithinOneSegment) {
  const std::vector<uint8_t> image = strategy.image();
  c4_ColumnRuns runs(column, 0, 10000);
  std::vector<uint8_t> seen;
  int pieces = 0;
  while (runs.next()) {
    uint8_t* run = runs.writableRun();
    for (int i = 0; i < runs.runLength(); ++i) run[i] ^= 0xFF;
    ++pieces;
  }
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(strategy.image(), image);
  c4_ColumnRuns check(column, 0, 10000);
  while (check.next()) {
    seen.insert(seen.end(), check.runPtr(), check.runPtr() + check.runLength());
  }
  std::vector<uint8_t> want = expected(0, 10000);
  for (auto& b : want) b ^= 0xFF;
  EXPECT_EQ(seen, want);
}

}  // namespace
