// Tests of datafile locks: conflicts within the process and with another
// open file description (which flock treats as another process would),
// waiting for a lock, and what a storage reports when its file is locked.

#include "persist/io/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/view_handle.h"
#include "persist/storage_root.h"
#include "testing/scratch_file.h"

namespace {

// A descriptor of its own on the file, as another process would hold.
struct Foreign {
  explicit Foreign(const char* path) : fd(open(path, O_RDWR)) {}
  ~Foreign() { close(fd); }
  bool lock(int how) { return flock(fd, how | LOCK_NB) == 0; }
  int fd;
};

TEST(FileLockTest, ConflictsWithinTheProcessAreToldApart) {
  ScratchFile file;
  const int a = open(file.path(), O_RDWR);
  const int b = open(file.path(), O_RDWR);
  struct Case {
    bool first, second;
    c4_FileLock::Status expected;
  };
  const Case cases[] = {{true, true, c4_FileLock::kHeldHere},
                        {true, false, c4_FileLock::kHeldHere},
                        {false, true, c4_FileLock::kHeldHere},
                        {false, false, c4_FileLock::kHeld}};
  for (const Case& c : cases) {
    c4_FileLock one, two;
    ASSERT_EQ(one.acquire(a, c.first), c4_FileLock::kHeld);
    EXPECT_EQ(two.acquire(b, c.second), c.expected)
        << c.first << " " << c.second;
    one.release();
    two.release();
    // Released, the other may have the file in either way.
    EXPECT_EQ(two.acquire(b, true), c4_FileLock::kHeld);
  }
  close(a);
  close(b);
}

TEST(FileLockTest, AnotherHolderIsReportedAtOnceOrWaitedFor) {
  ScratchFile file;
  Foreign other(file.path());
  ASSERT_TRUE(other.lock(LOCK_SH));
  const int fd = open(file.path(), O_RDWR);
  c4_FileLock lock;
  EXPECT_EQ(lock.acquire(fd, true), c4_FileLock::kHeldElsewhere);
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(lock.acquire(fd, false), c4_FileLock::kHeld);  // shared: fine
  lock.release();

  // The holder lets go while the lock is being waited for.
  std::thread letGo([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    flock(other.fd, LOCK_UN);
  });
  EXPECT_EQ(lock.acquire(fd, true, 5000), c4_FileLock::kHeld);
  letGo.join();
  EXPECT_FALSE(other.lock(LOCK_SH));
  lock.release();
  EXPECT_TRUE(other.lock(LOCK_EX));
  close(fd);
}

TEST(FileLockTest, StoragesOnOneFileFollowTheLockRules) {
  ScratchFile file;
  {
    c4_StorageRoot writer(file.path(), c4_OpenMode::kReadWrite);
    ASSERT_EQ(writer.problem(), c4_StorageRoot::kNoProblem);
    writer.getAs("v[a:I]").setRowCount(3);
    ASSERT_TRUE(writer.commit());
    for (c4_OpenMode mode : {c4_OpenMode::kReadOnly, c4_OpenMode::kReadWrite,
                             c4_OpenMode::kExtend}) {
      c4_StorageRoot second(file.path(), mode);
      EXPECT_FALSE(second.hasFile()) << static_cast<int>(mode);
      EXPECT_EQ(second.problem(), c4_StorageRoot::kLockedHere) << static_cast<int>(mode);
      EXPECT_FALSE(second.commit());
    }
    // The end scan takes no lock.
    EXPECT_GT(c4_StorageRoot::datafileEnd(file.path()), 0);
  }
  {
    c4_StorageRoot reader(file.path(), c4_OpenMode::kReadOnly);
    c4_StorageRoot reader2(file.path(), c4_OpenMode::kReadOnly);
    EXPECT_EQ(reader2.problem(), c4_StorageRoot::kNoProblem);
    EXPECT_EQ(reader2.view("v").rowCount(), 3);
    c4_StorageRoot writer(file.path(), c4_OpenMode::kReadWrite);
    EXPECT_EQ(writer.problem(), c4_StorageRoot::kLockedHere);
  }
  Foreign other(file.path());
  ASSERT_TRUE(other.lock(LOCK_SH));
  c4_StorageRoot refused(file.path(), c4_OpenMode::kReadWrite);
  EXPECT_EQ(refused.problem(), c4_StorageRoot::kLockedElsewhere);
  EXPECT_EQ(refused.systemError(), EWOULDBLOCK);
  c4_StorageRoot reader(file.path(), c4_OpenMode::kReadOnly);
  EXPECT_EQ(reader.view("v").rowCount(), 3);
}

TEST(FileLockTest, OpenFailureCarriesTheSystemError) {
  c4_StorageRoot missing("/nonexistent-dir/x.dat", c4_OpenMode::kReadWrite);
  EXPECT_FALSE(missing.hasFile());
  EXPECT_EQ(missing.problem(), c4_StorageRoot::kOpenFailed);
  EXPECT_EQ(missing.systemError(), ENOENT);
}

}  // namespace
