// Damaged commit-aside logs: the sample datafile walked with its log, and
// with copies of the log changed byte by byte, never reads outside either
// image, never changes the read-only datafile, and takes commits aside and
// full commits (testing/robust_walk.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/robust_aside_input.h"
#include "testing/robust_walk.h"

namespace {

const int kCells = 2000;
// Changed positions of the log per sweep: spread over all of it.
const size_t kPositions = 60;

TEST(AsideLogRobustTest, DamagedLogsStayInsideTheirImages) {
  const RobustAsideInput sample = RobustAsideInput::sample();
  ASSERT_FALSE(sample.log.empty());
  ASSERT_TRUE(RobustAsideOpenAndWalk(sample.main, sample.log, kCells));
  const size_t stride = sample.log.size() / kPositions + 1;
  for (size_t at = 0; at < sample.log.size(); at += stride) {
    for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
      std::vector<uint8_t> log = sample.log;
      log[at] ^= flip;
      ASSERT_TRUE(RobustAsideOpenAndWalk(sample.main, log, kCells))
          << "byte " << at << " ^ " << int(flip);
    }
  }
}

// The log of one datafile attached to another, and a log cut short.
TEST(AsideLogRobustTest, ForeignAndShortLogs) {
  const RobustAsideInput sample = RobustAsideInput::sample();
  RobustAsideInput other = RobustAsideInput::sample();
  other.main.resize(other.main.size() / 2);
  EXPECT_TRUE(RobustAsideOpenAndWalk(other.main, sample.log, kCells));
  EXPECT_TRUE(RobustAsideOpenAndWalk({}, sample.log, kCells));
  for (size_t keep :
       {size_t(0), sample.log.size() / 3, sample.log.size() - 1}) {
    const std::vector<uint8_t> log(sample.log.begin(),
                                   sample.log.begin() + long(keep));
    EXPECT_TRUE(RobustAsideOpenAndWalk(sample.main, log, kCells)) << keep;
  }
}

// The input format of the fuzzer.
TEST(AsideLogRobustTest, InputsSplitBackIntoTheirImages) {
  const RobustAsideInput sample = RobustAsideInput::sample();
  const std::vector<uint8_t> bytes = sample.compose();
  RobustAsideInput back;
  ASSERT_TRUE(back.split(bytes.data(), bytes.size()));
  EXPECT_EQ(back.main, sample.main);
  EXPECT_EQ(back.log, sample.log);
  EXPECT_FALSE(back.split(bytes.data(), 9 + sample.main.size() - 1));
  EXPECT_FALSE(back.split(bytes.data() + 1, bytes.size() - 1));
}

}  // namespace
