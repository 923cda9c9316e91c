// Tests of the free-space map: first-fit allocation, marking ranges used
// and free in every relation to the existing blocks, the 2 GiB limit,
// compaction, and a random run checked against a byte-by-byte model.

#include "persist/commit/space_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<int32_t> Entries;
const int32_t kTop = c4_SpaceMap::kTop;

// A map whose entries are exactly the given ones.
c4_SpaceMap mapOf(const Entries& blocks, int32_t limit) {
  c4_SpaceMap map;
  map.initialize(1);
  // Occupy everything below the limit, then free the blocks.
  map.occupy(1, limit - 1);
  for (size_t i = 0; i < blocks.size(); i += 2) {
    map.release(blocks[i], blocks[i + 1] - blocks[i]);
  }
  return map;
}

// The invariants of space_map.h, with the entries shown when they fail.
::testing::AssertionResult wellFormed(const c4_SpaceMap& map) {
  if (map.isSound()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (int32_t e : map.entries()) failure << e << ' ';
  return failure;
}

// The soundness check itself: each way of breaking an invariant is caught.
TEST(SpaceMapTest, SoundnessCheckRejectsBrokenEntries) {
  EXPECT_TRUE(c4_SpaceMap::entriesAreSound({0, 0, 1, kTop}));
  EXPECT_TRUE(c4_SpaceMap::entriesAreSound({0, 0, 5, 9, 20, kTop}));
  const struct {
    const char* name;
    Entries entries;
  } broken[] = {
      {"no last pair", {0, 0}},
      {"odd count", {0, 0, 5, 9, kTop}},
      {"header free", {0, 1, 5, kTop}},
      {"first pair moved", {1, 1, 5, kTop}},
      {"limit at 0", {0, 0, 0, kTop}},
      {"last pair short of the top", {0, 0, 5, kTop - 1}},
      {"empty block", {0, 0, 5, 5, 20, kTop}},
      {"reversed block", {0, 0, 9, 5, 20, kTop}},
      {"touching blocks", {0, 0, 5, 9, 9, 12, 20, kTop}},
      {"out of order", {0, 0, 30, 40, 5, 9, 50, kTop}},
      {"block past the limit", {0, 0, 5, 30, 20, kTop}},
  };
  for (const auto& c : broken)
    EXPECT_FALSE(c4_SpaceMap::entriesAreSound(c.entries)) << c.name;
}

TEST(SpaceMapTest, NewMapHasEverythingFromOneFree) {
  c4_SpaceMap map;
  EXPECT_EQ(map.entries(), Entries({0, 0, 1, kTop}));
  EXPECT_EQ(map.allocationLimit(), 1);
  int64_t bytes = -1;
  EXPECT_EQ(map.freeCounts(&bytes), 0);
  EXPECT_EQ(bytes, 0);
  map.initialize(0);  // clamped: position 0 is never free
  EXPECT_EQ(map.entries(), Entries({0, 0, 1, kTop}));
}

TEST(SpaceMapTest, AllocatesFirstFit) {
  c4_SpaceMap map = mapOf({10, 20, 30, 50}, 60);
  ASSERT_EQ(map.entries(), Entries({0, 0, 10, 20, 30, 50, 60, kTop}));
  EXPECT_EQ(map.allocate(15), 30);  // the first block is too small
  EXPECT_EQ(map.allocate(10), 10);  // used up exactly: removed
  EXPECT_EQ(map.entries(), Entries({0, 0, 45, 50, 60, kTop}));
  EXPECT_EQ(map.allocate(100), 60);
  EXPECT_EQ(map.allocationLimit(), 160);
  EXPECT_EQ(map.allocate(0), -1);
  EXPECT_EQ(map.allocate(-5), -1);
  EXPECT_TRUE(wellFormed(map));
}

TEST(SpaceMapTest, AllocationThatWouldReachTwoGigabytesFails) {
  c4_SpaceMap map;
  map.initialize(kTop - 10);
  EXPECT_EQ(map.allocate(10), -1);
  EXPECT_EQ(map.allocate(kTop), -1);
  EXPECT_EQ(map.allocate(9), kTop - 10);
  EXPECT_EQ(map.allocate(1), -1);
  EXPECT_TRUE(wellFormed(map));
}

struct RangeCase {
  std::string name;
  int32_t pos, len;
  Entries after;
};

// Starting from free blocks [10, 20) and [30, 50), and all from 60 on.
TEST(SpaceMapTest, OccupyMarksEveryFreeByteOfTheRange) {
  const RangeCase kCases[] = {
      {"inside a block", 12, 3, {0, 0, 10, 12, 15, 20, 30, 50, 60, kTop}},
      {"at a block's end", 15, 5, {0, 0, 10, 15, 30, 50, 60, kTop}},
      {"at a block's start", 10, 4, {0, 0, 14, 20, 30, 50, 60, kTop}},
      {"a whole block", 10, 10, {0, 0, 30, 50, 60, kTop}},
      {"already used", 20, 10, {0, 0, 10, 20, 30, 50, 60, kTop}},
      {"from used into free", 25, 10, {0, 0, 10, 20, 35, 50, 60, kTop}},
      {"from free into used", 45, 10, {0, 0, 10, 20, 30, 45, 60, kTop}},
      {"over several blocks", 5, 50, {0, 0, 60, kTop}},
      {"at the limit", 60, 8, {0, 0, 10, 20, 30, 50, 68, kTop}},
      {"beyond the limit", 70, 8, {0, 0, 10, 20, 30, 50, 60, 70, 78, kTop}},
      {"over the limit", 55, 10, {0, 0, 10, 20, 30, 50, 65, kTop}},
      {"empty", 12, 0, {0, 0, 10, 20, 30, 50, 60, kTop}},
      {"the header", 0, 8, {0, 0, 10, 20, 30, 50, 60, kTop}},
      {"reaching the top", 12, kTop, {0, 0, 10, 12, kTop - 1, kTop}},
  };
  for (const RangeCase& c : kCases) {
    c4_SpaceMap map = mapOf({10, 20, 30, 50}, 60);
    map.occupy(c.pos, c.len);
    EXPECT_EQ(map.entries(), c.after) << c.name;
    EXPECT_TRUE(wellFormed(map)) << c.name;
  }
}

TEST(SpaceMapTest, ReleaseFreesTheRangeAndJoinsNeighbours) {
  const RangeCase kCases[] = {
      {"before a block", 25, 5, {0, 0, 10, 20, 25, 50, 60, kTop}},
      {"after a block", 20, 5, {0, 0, 10, 25, 30, 50, 60, kTop}},
      {"between two blocks", 20, 10, {0, 0, 10, 50, 60, kTop}},
      {"alone", 22, 3, {0, 0, 10, 20, 22, 25, 30, 50, 60, kTop}},
      {"before the limit", 55, 5, {0, 0, 10, 20, 30, 50, 55, kTop}},
      {"over free bytes", 15, 20, {0, 0, 10, 50, 60, kTop}},
      {"a free range", 12, 3, {0, 0, 10, 20, 30, 50, 60, kTop}},
      {"at the start", 1, 3, {0, 0, 1, 4, 10, 20, 30, 50, 60, kTop}},
      {"the header", 0, 8, {0, 0, 10, 20, 30, 50, 60, kTop}},
  };
  for (const RangeCase& c : kCases) {
    c4_SpaceMap map = mapOf({10, 20, 30, 50}, 60);
    map.release(c.pos, c.len);
    EXPECT_EQ(map.entries(), c.after) << c.name;
    EXPECT_TRUE(wellFormed(map)) << c.name;
  }
}

TEST(SpaceMapTest, FreeCountsLeaveOutTheFirstAndLastPairs) {
  const c4_SpaceMap map = mapOf({10, 20, 30, 50}, 60);
  int64_t bytes = 0;
  EXPECT_EQ(map.freeCounts(&bytes), 2);
  EXPECT_EQ(bytes, 30);
}

TEST(SpaceMapTest, CompactionDropsTheSmallestBlocks) {
  c4_SpaceMap map;
  // 4000 free blocks of 2 bytes, each followed by 2 used bytes, then one
  // free block of 64000 bytes.
  map.occupy(1, 16000 - 1);
  for (int32_t p = 10; p < 16000 && int(map.entries().size()) <= 7000; p += 4) {
    map.release(p, 2);
  }
  map.occupy(16000, 64000);
  map.release(16000, 64000);
  map.occupy(80000, 100);
  const size_t before = map.entries().size();
  int64_t freeBefore = 0;
  map.freeCounts(&freeBefore);
  for (int32_t p = 16002; int(map.entries().size()) >= int(before); p += 4) {
    map.occupy(p, 2);  // splits the large block until compaction
  }
  EXPECT_LT(int(map.entries().size()), c4_SpaceMap::kCompactTo);
  EXPECT_TRUE(wellFormed(map));
  // The large block survives; dropped blocks never come back.
  int64_t freeAfter = 0;
  map.freeCounts(&freeAfter);
  EXPECT_LT(freeAfter, freeBefore);
  EXPECT_GT(map.allocate(1000), 16000);
  EXPECT_EQ(map.allocationLimit(), 80100);
}

// A byte-by-byte model of the free set: free_[p] for the positions up to
// the highest one touched so far, everything beyond that free.
class FreeModel {
 public:
  FreeModel() : free_(1, 0) {}
  // Ranges starting before 1 are ignored, as the map ignores them.
  void set(int32_t pos, int32_t len, bool state) {
    if (pos < 1) return;
    reach(pos + len);
    std::fill(free_.begin() + pos, free_.begin() + pos + len, state);
  }
  int32_t allocate(int32_t len) {
    int32_t run = 0;
    for (int32_t p = 1;; ++p) {
      reach(p + 1);
      run = free_[size_t(p)] ? run + 1 : 0;
      if (run == len) {
        set(p - len + 1, len, false);
        return p - len + 1;
      }
    }
  }
  Entries entries() const {
    Entries e = {0, 0};
    for (size_t p = 1; p < free_.size(); ++p) {
      if (free_[p] != free_[p - 1]) e.push_back(int32_t(p));
    }
    if (e.size() % 2 == 0) e.push_back(int32_t(free_.size()));
    e.push_back(kTop);
    return e;
  }

 private:
  void reach(int32_t end) {
    if (size_t(end) > free_.size()) free_.resize(size_t(end), 1);
  }
  std::vector<uint8_t> free_;
};

TEST(SpaceMapTest, RandomOperationsMatchAByteModel) {
  std::mt19937 random(20261216);
  c4_SpaceMap map;
  FreeModel model;
  for (int step = 0; step < 2000; ++step) {
    const int op = int(random() % 3);
    const int32_t pos = int32_t(random() % 1500);
    const int32_t len = 1 + int32_t(random() % 30);
    if (op == 0) {
      map.occupy(pos, len);
      model.set(pos, len, false);
    } else if (op == 1) {
      map.release(pos, len);
      model.set(pos, len, true);
    } else {
      ASSERT_EQ(map.allocate(len), model.allocate(len)) << "step " << step;
    }
    ASSERT_EQ(map.entries(), model.entries()) << "step " << step;
  }
}

}  // namespace
