// Crash consistency of commits: a commit whose process stops after any
// number of its writes leaves a file that opens as the previous
// generation or the new one, never anything else, and that takes further
// commits of any size. Runs every stopping point of commits in the normal and
// the extend mode, growing and in place, on a small storage and on one of
// several MiB (strings, bytes held out of line, subviews); and of commits
// aside, where the main datafile is never written and the storage holding
// the log is at its previous generation or the new one.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "persist/aside/aside_log.h"
#include "persist/persist.h"
#include "persist/storage_root.h"
#include "testing/memory_tmpdir.h"
#include "testing/persist_dump.h"
#include "testing/persist_probe_strategy.h"
#include "testing/persist_sample.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

struct CrashCase {
  const char* name;
  PersistSample sample;
  c4_OpenMode mode;
  bool inPlace;  // the commit under test keeps the file's length
};

// Names the case in messages (instead of its raw bytes, padding included).
void PrintTo(const CrashCase& c, std::ostream* os) {
  *os << c.name << ", mode " << static_cast<int>(c.mode)
      << (c.inPlace ? ", in place" : ", growing");
}

std::string describe(const CrashCase& c, int step) {
  return std::string(c.name) + ", mode " +
         std::to_string(static_cast<int>(c.mode)) + ", step " +
         std::to_string(step);
}

const int kMostSteps = 8;

// The tests rewrite their files hundreds of times and every commit waits
// for stable storage: files in memory keep that fast.
MemoryTmpdir* memoryTmpdir = nullptr;

void useMemoryTmpdir() { memoryTmpdir = new MemoryTmpdir; }

void restoreTmpdir() {
  delete memoryTmpdir;
  memoryTmpdir = nullptr;
}

class PersistCrashTest : public ::testing::TestWithParam<CrashCase> {
 public:
  static void SetUpTestSuite() { useMemoryTmpdir(); }
  static void TearDownTestSuite() { restoreTmpdir(); }

 protected:
  // Fills a storage and commits steps until the next one is a commit of
  // the kind under test; returns that step and leaves the file before it.
  int prepare(const CrashCase& c) {
    {
      c4_StorageRoot db(file_.path(), c.mode);
      FillSample(db, c.sample);
      EXPECT_TRUE(db.commit());
    }
    for (int step = 1; step <= kMostSteps; ++step) {
      const Bytes before = file_.read();
      commitStep(c, step, -1);
      if ((file_.read().size() == before.size()) == c.inPlace) {
        file_.write(before);
        return step;
      }
    }
    return 0;
  }

  // Opens the file, applies the step and commits, with writes after the
  // first dropAfter dropped (-1: none); returns the number of writes.
  int commitStep(const CrashCase& c, int step, int dropAfter) {
    PersistProbeStrategy* probe = new PersistProbeStrategy;
    probe->dataOpen(file_.path(), c.mode);
    probe->dropAfterWrites = dropAfter;
    c4_StorageRoot db(probe, true, c.mode);
    ChangeSample(db, c.sample, step);
    db.commit();
    return probe->writes;
  }

  // Two small commits, each smaller than the step: they must not leave
  // their end records before what a stopped commit left in the file.
  std::string touchTwice(const CrashCase& c) {
    for (int n = 1; n <= 2; ++n) {
      c4_StorageRoot db(file_.path(), c.mode);
      TouchSample(db, n);
      EXPECT_TRUE(db.commit());
    }
    return DumpFile(file_.path());
  }

  ScratchFile file_;
};

TEST_P(PersistCrashTest, EveryStoppingPointLeavesAGeneration) {
  const CrashCase& c = GetParam();
  const int step = prepare(c);
  ASSERT_GT(step, 0) << "no commit of this kind";
  const Bytes before = file_.read();
  const std::string previous = DumpFile(file_.path());
  const std::string previousTouched = touchTwice(c);
  file_.write(before);
  const int writes = commitStep(c, step, -1);
  const std::string next = DumpFile(file_.path());
  ASSERT_NE(previous, next);
  const std::string nextTouched = touchTwice(c);

  bool switched = false;
  for (int k = 0; k < writes; ++k) {
    SCOPED_TRACE(describe(c, step) + ", writes done " + std::to_string(k));
    file_.write(before);
    commitStep(c, step, k);
    const std::string found = DumpFile(file_.path());
    ASSERT_TRUE(found == previous || found == next);
    // Once the new generation is current, it stays so.
    if (switched) {
      ASSERT_EQ(found, next);
    }
    switched = found == next;
    // Whatever the crash left takes further commits.
    ASSERT_EQ(touchTwice(c), found == next ? nextTouched : previousTouched);
  }
}

const PersistSample kSmall = {12, 4, 12000};     // three memos
const PersistSample kLarge = {60, 20, 1000000};  // three memos, 3 MB

INSTANTIATE_TEST_SUITE_P(
    Commits, PersistCrashTest,
    ::testing::Values(
        CrashCase{"small", kSmall, c4_OpenMode::kReadWrite, false},
        CrashCase{"small", kSmall, c4_OpenMode::kReadWrite, true},
        CrashCase{"small", kSmall, c4_OpenMode::kExtend, false},
        CrashCase{"large", kLarge, c4_OpenMode::kReadWrite, false},
        CrashCase{"large", kLarge, c4_OpenMode::kReadWrite, true},
        CrashCase{"large", kLarge, c4_OpenMode::kExtend, false}),
    [](const ::testing::TestParamInfo<CrashCase>& info) {
      const CrashCase& c = info.param;
      return std::string(c.name) + "Mode" +
             std::to_string(static_cast<int>(c.mode)) +
             (c.inPlace ? "InPlace" : "Growing");
    });

// A commit aside of a read-only datafile, then the commit of the storage
// holding the log, stopped after any number of the writes of both: the
// datafile keeps every byte, and with the log attached the storage shows
// the previous state or the new one.
class PersistCrashAsideTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { useMemoryTmpdir(); }
  static void TearDownTestSuite() { restoreTmpdir(); }

 protected:
  // Opens both files (the log's through a probe dropping writes after
  // dropAfter, -1: none), applies change step aside and commits both;
  // returns the writes of both strategies.
  int commitAside(int step, int dropAfter) {
    PersistProbeStrategy* mainProbe = new PersistProbeStrategy;
    mainProbe->dataOpen(main_.path(), c4_OpenMode::kReadOnly);
    mainProbe->dropAfterWrites = dropAfter;
    PersistProbeStrategy* logProbe = new PersistProbeStrategy;
    logProbe->dataOpen(log_.path(), c4_OpenMode::kReadWrite);
    logProbe->dropAfterWrites = dropAfter;
    c4_StorageRoot log(logProbe, true, c4_OpenMode::kReadWrite);
    c4_StorageRoot db(mainProbe, true, c4_OpenMode::kReadOnly);
    EXPECT_TRUE(db.setAside(log));
    ChangeSample(db, kSample, step);
    EXPECT_TRUE(db.commit());
    log.commit();
    return mainProbe->writes + logProbe->writes;
  }

  std::string dumpAside() {
    c4_StorageRoot log(log_.path(), c4_OpenMode::kReadOnly);
    c4_StorageRoot db(main_.path(), c4_OpenMode::kReadOnly);
    EXPECT_TRUE(db.setAside(log));
    return DumpStorage(db);
  }

  const PersistSample kSample = {12, 4, 12000};
  ScratchFile main_;
  ScratchFile log_;
};

TEST_F(PersistCrashAsideTest,
       EveryStoppingPointLeavesTheDatafileAndAGeneration) {
  {
    c4_StorageRoot db(main_.path(), c4_OpenMode::kReadWrite);
    FillSample(db, kSample);
    ASSERT_TRUE(db.commit());
  }
  const Bytes datafile = main_.read();
  // A log with one commit in it already: the next is in place or grows.
  commitAside(1, -1);
  for (int step = 2; step <= 3; ++step) {
    const Bytes before = log_.read();
    const std::string previous = dumpAside();
    const int writes = commitAside(step, -1);
    const std::string next = dumpAside();
    ASSERT_NE(previous, next);
    ASSERT_EQ(main_.read(), datafile);
    bool switched = false;
    for (int k = 0; k < writes; ++k) {
      SCOPED_TRACE("step " + std::to_string(step) + ", writes done " +
                   std::to_string(k));
      log_.write(before);
      commitAside(step, k);
      ASSERT_EQ(main_.read(), datafile);
      const std::string found = dumpAside();
      ASSERT_TRUE(found == previous || found == next);
      if (switched) {
        ASSERT_EQ(found, next);
      }
      switched = found == next;
    }
    ASSERT_TRUE(switched);
    log_.write(before);
    commitAside(step, -1);
  }
}

// The first commit of a datafile, into an empty file or appended to
// another file's bytes: stopped anywhere, the file holds no datafile or
// the whole new one, and the host's bytes are intact.
class PersistCrashFirstCommitTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { useMemoryTmpdir(); }
  static void TearDownTestSuite() { restoreTmpdir(); }
};

TEST_F(PersistCrashFirstCommitTest, EveryStoppingPointLeavesNothingOrAll) {
  const PersistSample sample = {6, 3, 12000};
  for (const Bytes& host : {Bytes(), Bytes(1000, 0x41)}) {
    ScratchFile file;
    std::string empty, full;
    int writes = 0;
    for (int k = -1; k < writes; ++k) {
      SCOPED_TRACE("host " + std::to_string(host.size()) + ", writes done " +
                   std::to_string(k));
      file.write(host);
      {
        PersistProbeStrategy* probe = new PersistProbeStrategy;
        probe->dataOpen(file.path(), c4_OpenMode::kReadWrite);
        probe->dropAfterWrites = k;
        c4_StorageRoot db(probe, true, c4_OpenMode::kReadWrite);
        if (k < 0) empty = DumpStorage(db);
        FillSample(db, sample);
        db.commit();
        if (k < 0) writes = probe->writes;
      }
      const Bytes bytes = file.read();
      ASSERT_EQ(Bytes(bytes.begin(), bytes.begin() + int(host.size())), host);
      const std::string found = DumpFile(file.path());
      if (k < 0) {
        full = found;
        continue;
      }
      ASSERT_TRUE(found == empty || found == full);
      // The next commit writes a complete datafile.
      {
        c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
        FillSample(db, sample);
        ASSERT_TRUE(db.commit());
      }
      ASSERT_EQ(DumpFile(file.path()), full);
    }
    EXPECT_GT(writes, 0);
  }
}

}  // namespace
