// Tests of the invariant checks: a failed check aborts with its place and
// condition in checking builds, and costs nothing, not even the
// condition's evaluation, in the others.

#include "core/check.h"

#include <gtest/gtest.h>

namespace {

void failPlainly() { DORVANE_ASSERT(1 + 1 == 3); }
void failWithText() { DORVANE_ASSERT_MSG(2 < 1, "two below one"); }

TEST(CheckDeathTest, FailedCheckReportsPlaceAndConditionAndAborts) {
  if (!c4_kChecksOn) GTEST_SKIP() << "checks are compiled out";
  EXPECT_DEATH(failPlainly(),
               "check_test\\.cpp:[0-9]+: .*failPlainly.*: check failed: "
               "1 \\+ 1 == 3");
  EXPECT_DEATH(failWithText(), "check failed: 2 < 1: two below one");
}

TEST(CheckTest, ConditionIsEvaluatedOnlyWhenChecksAreOn) {
  int evaluated = 0;
  DORVANE_ASSERT(++evaluated > 0);
  DORVANE_ASSERT_MSG(++evaluated > 0, "counted");
  EXPECT_EQ(evaluated, c4_kChecksOn ? 2 : 0);
}

}  // namespace
