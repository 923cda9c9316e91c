// Tests of durable flushing: a file is flushed and synced, a descriptor
// that cannot be synced reports a failure, a failed flush is not followed
// by a sync, and strategies without a file only flush.

#include "persist/io/sync_datafile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "persist/io/file_strategy.h"
#include "testing/failing_strategy.h"
#include "testing/image_strategy.h"
#include "testing/scratch_file.h"

namespace {

TEST(SyncDatafileTest, FlushedBytesReachTheFile) {
  ScratchFile scratch;
  c4_FileStrategy strategy;
  ASSERT_TRUE(strategy.dataOpen(scratch.path(), c4_OpenMode::kReadWrite));
  const uint8_t bytes[3] = {1, 2, 3};
  strategy.dataWrite(0, bytes, 3);
  c4_SyncDatafile(strategy);
  EXPECT_EQ(strategy.failure, 0);
  EXPECT_EQ(scratch.read(), std::vector<uint8_t>({1, 2, 3}));
}

TEST(SyncDatafileTest, ADescriptorThatCannotBeSyncedIsAFailure) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE* file = fdopen(fds[1], "wb");
  ASSERT_NE(file, nullptr);
  {
    c4_FileStrategy strategy(file);
    c4_SyncDatafile(strategy);
    EXPECT_NE(strategy.failure, 0);
  }
  std::fclose(file);
  close(fds[0]);
}

TEST(SyncDatafileTest, FailuresOfTheFlushOrTheSyncAreRecorded) {
  ScratchFile scratch;
  for (FailingStrategy::Op op :
       {FailingStrategy::kFlush, FailingStrategy::kSync}) {
    FailingStrategy strategy;
    ASSERT_TRUE(strategy.dataOpen(scratch.path(), c4_OpenMode::kReadWrite));
    strategy.arm({op, 1, false, false});
    c4_SyncDatafile(strategy);
    EXPECT_NE(strategy.failure, 0) << FailingStrategy::opName(op);
    // A flush that failed is not followed by a sync.
    EXPECT_EQ(strategy.calls(FailingStrategy::kSync),
              op == FailingStrategy::kSync ? 1 : 0);
    strategy.failure = 0;
    c4_SyncDatafile(strategy);  // the fault struck once
    EXPECT_EQ(strategy.failure, 0);
  }
}

TEST(SyncDatafileTest, StrategiesWithoutAFileOnlyFlush) {
  ImageStrategy image({});
  c4_SyncDatafile(image);
  EXPECT_EQ(image.failure, 0);
  c4_FileStrategy closed;
  c4_SyncDatafile(closed);
  EXPECT_EQ(closed.failure, 0);
}

}  // namespace
