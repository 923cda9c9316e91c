// Tests of the base strategy: the empty in-memory strategy, the base
// offset and the mapping window.

#include "core/strategy.h"

#include <gtest/gtest.h>

#include <vector>

#include "persist/io/stream_strategy.h"

namespace {

TEST(StrategyTest, EmptyStrategyHoldsNothingAndFailsEveryTransfer) {
  c4_Strategy s;
  EXPECT_FALSE(s.isValid());
  EXPECT_EQ(s.rootPos, -1);
  EXPECT_EQ(s.rootLen, -1);
  EXPECT_EQ(s.fileSize(), 0);
  EXPECT_EQ(s.strategyFlag(), 1);
  EXPECT_FALSE(s.isMapped());
  uint8_t buf[4] = {};
  EXPECT_EQ(s.dataRead(0, buf, 4), -1);
  EXPECT_EQ(s.failure, 1);
  s.dataWrite(0, buf, 4);
  EXPECT_EQ(s.failure, 2);
}

TEST(StrategyTest, SetBaseMovesTheMappingWindow) {
  c4_StreamStrategy s(100);  // a buffer presented as a mapping
  const uint8_t* origin = s.mapStart;
  ASSERT_NE(origin, nullptr);
  s.setBase(30);
  EXPECT_EQ(s.baseOffset, 30);
  EXPECT_EQ(s.mapStart, origin + 30);
  EXPECT_EQ(s.dataSize, 70);
  s.setBase(100);  // at the end: a window of no bytes
  EXPECT_EQ(s.dataSize, 0);
  EXPECT_EQ(s.mappedRange(0, 1), nullptr);
  s.setBase(150);  // past the end: nothing of the datafile is mapped
  EXPECT_FALSE(s.isMapped());
  EXPECT_EQ(s.dataSize, 0);
  s.setBase(10);  // and back again
  EXPECT_EQ(s.mapStart, origin + 10);
  EXPECT_EQ(s.dataSize, 90);
}

TEST(StrategyTest, SetBaseWithoutMappingShiftsDataSize) {
  c4_Strategy s;
  s.setBase(40);
  EXPECT_EQ(s.dataSize, -40);
  EXPECT_EQ(s.mapStart, nullptr);
}

TEST(StrategyTest, SetBaseShiftsAWindowSetDirectly) {
  // A derived strategy may expose some bytes by setting the window itself.
  static const uint8_t kCell[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  c4_Strategy s;
  s.mapStart = kCell;
  s.dataSize = 10;
  s.setBase(4);
  EXPECT_EQ(s.mapStart, kCell + 4);
  EXPECT_EQ(s.dataSize, 6);
  ASSERT_NE(s.mappedRange(0, 6), nullptr);
  EXPECT_EQ(*s.mappedRange(0, 1), 4);
  s.setBase(0);  // before the window's start: nothing is known there
  EXPECT_FALSE(s.isMapped());
  EXPECT_EQ(s.dataSize, 0);
}

TEST(StrategyTest, MappedRangeNeverReachesOutsideTheMapping) {
  c4_StreamStrategy s(64);
  s.setBase(16);  // 48 mapped bytes from the base
  struct Case {
    int pos, len;
    bool inside;
  };
  const Case kCases[] = {
      {0, 48, true},         {47, 1, true},         {48, 0, true},
      {0, 49, false},        {47, 2, false},        {48, 1, false},
      {-1, 1, false},        {-16, 4, false},       {0, -1, false},
      {1, INT32_MAX, false}, {INT32_MAX, 1, false},
  };
  for (const Case& c : kCases) {
    const uint8_t* p = s.mappedRange(c.pos, c.len);
    EXPECT_EQ(p != nullptr, c.inside) << c.pos << "+" << c.len;
    if (p != nullptr) {
      EXPECT_EQ(p, s.mapStart + c.pos);
    }
  }
}

}  // namespace
