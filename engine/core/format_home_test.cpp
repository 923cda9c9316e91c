// Tests for the home's registers of claimed structure columns: byte ranges
// claimed by subview columns never overlap while they are held.

#include "core/format_home.h"

#include <gtest/gtest.h>

#include "testing/format_test_home.h"

TEST(FormatHomeTest, ClaimedRangesNeverOverlap) {
  FormatTestHome home;
  ASSERT_TRUE(home.claimStructureRange(100, 10));  // [100, 110)
  const struct {
    const char* name;
    int32_t position;
    int32_t size;
    bool granted;
  } cases[] = {
      {"same start", 100, 1, false},
      {"inside", 104, 2, false},
      {"a tail", 105, 20, false},
      {"reaching in from before", 90, 11, false},
      {"covering it", 50, 100, false},
      {"ending where it starts", 95, 5, true},
      {"starting where it ends", 110, 5, true},
      {"between the two", 100, 0, false},
      // Commit-aside records: each id claims itself alone.
      {"an aside record", -7, 50, true},
      {"the next aside record", -6, 50, true},
      {"the same aside record", -7, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(home.claimStructureRange(c.position, c.size), c.granted)
        << c.name;
  }
  // Released bytes can be claimed again, by any range within them.
  home.releaseStructureRange(100);
  EXPECT_TRUE(home.claimStructureRange(104, 2));
  EXPECT_FALSE(home.claimStructureRange(100, 5));
}
