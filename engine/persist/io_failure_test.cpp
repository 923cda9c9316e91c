// I/O failures injected into commits and loads. Every read, write, flush,
// sync and size query of a commit fails in turn, once or from then on, and
// writes come up short as on a full disk: the commit reports false (true
// only when the failure could not matter), the file opens as the old or
// the new generation (with the old one, no longer than before the commit)
// and takes the change later, the storage keeps its
// changes, and after a failure that does not repeat the same session
// commits them. Reads and size queries while a datafile is opened and
// loaded fail in turn too: the storage opens empty or with its content,
// and a commit after such a load does not lose data that was not read.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "persist/storage_root.h"
#include "testing/failing_strategy.h"
#include "testing/memory_tmpdir.h"
#include "testing/persist_dump.h"
#include "testing/persist_sample.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;
typedef FailingStrategy::Fault Fault;
typedef FailingStrategy::Op Op;

// Strings, three bytes values held out of line, subviews.
const PersistSample kSample = {12, 4, 12000};

const Op kAllOps[] = {FailingStrategy::kRead, FailingStrategy::kWrite,
                      FailingStrategy::kFlush, FailingStrategy::kSync,
                      FailingStrategy::kSize};

// The ways the n-th call of op can fail: once or from then on, and for
// transfers also moving only part of the bytes.
std::vector<Fault> faultsAt(Op op, int n) {
  std::vector<Fault> faults = {{op, n, false, false}, {op, n, true, false}};
  if (op == FailingStrategy::kRead || op == FailingStrategy::kWrite) {
    faults.push_back({op, n, false, true});
    faults.push_back({op, n, true, true});
  }
  return faults;
}

std::string describe(const Fault& f) {
  return std::string(FailingStrategy::opName(f.op)) + " " +
         std::to_string(f.nth) + (f.persistent ? " and on" : " once") +
         (f.partial ? ", partial" : "");
}

// A storage on a failing strategy that it owns; the fault, when given, is
// armed before the file is opened.
struct Session {
  Session(const char* path, c4_OpenMode mode, bool mapped,
          const Fault* fault = nullptr)
      : strategy(new FailingStrategy(mapped)) {
    if (fault != nullptr) strategy->arm(*fault);
    strategy->dataOpen(path, mode);
    db.reset(new c4_StorageRoot(strategy, true, mode));
  }
  FailingStrategy* strategy;
  std::unique_ptr<c4_StorageRoot> db;
};

// Failure points injected by all tests, and the faults under which a
// commit still succeeded, reported when the suites end.
int scenarios = 0;
int injected = 0;
std::map<std::string, int> harmless;

void report() {
  std::printf("[ injected ] %d scenarios, %d failed calls\n", scenarios,
              injected);
  for (const auto& entry : harmless) {
    std::printf("[ harmless ] %s: %d commit(s) succeeded\n",
                entry.first.c_str(), entry.second);
  }
}

struct CommitCase {
  c4_OpenMode mode;
  bool inPlace;  // the commit under test keeps the file's length
  bool mapped;
};

// Names the case in messages (instead of its raw bytes, padding included).
void PrintTo(const CommitCase& c, std::ostream* os) {
  *os << "mode " << static_cast<int>(c.mode)
      << (c.inPlace ? ", in place" : ", growing")
      << (c.mapped ? ", mapped" : ", unmapped");
}

class IoFailureCommitTest : public ::testing::TestWithParam<CommitCase> {
 public:
  static void SetUpTestSuite() { tmpdir_ = new MemoryTmpdir; }
  static void TearDownTestSuite() {
    delete tmpdir_;
    tmpdir_ = nullptr;
    report();
  }

 protected:
  // Fills a storage and commits steps until the next one is a commit of
  // the kind under test; returns that step and leaves the file before it.
  int prepare(const CommitCase& c) {
    {
      c4_StorageRoot db(file_.path(), c.mode);
      FillSample(db, kSample);
      EXPECT_TRUE(db.commit());
    }
    for (int step = 1; step <= 8; ++step) {
      const Bytes before = file_.read();
      commitHealthy(c, step);
      if ((file_.read().size() == before.size()) == c.inPlace) {
        file_.write(before);
        return step;
      }
    }
    return 0;
  }

  void commitHealthy(const CommitCase& c, int step) {
    c4_StorageRoot db(file_.path(), c.mode);
    ChangeSample(db, kSample, step);
    EXPECT_TRUE(db.commit());
  }

  // The commit of step under the fault, and everything after it.
  void commitUnder(const CommitCase& c, int step, const Fault& fault) {
    SCOPED_TRACE(describe(fault));
    ++scenarios;
    file_.write(before_);
    {
      Session s(file_.path(), c.mode, c.mapped);
      ChangeSample(*s.db, kSample, step);
      s.strategy->arm(fault);
      const bool ok = s.db->commit();
      EXPECT_GT(s.strategy->struck(), 0);
      if (!holdsAGeneration(ok)) return;
      // A commit that failed with the old generation still current gives
      // back what it appended (it can tell so when the file can still be
      // read and measured).
      if (!ok && fault.op != FailingStrategy::kRead &&
          fault.op != FailingStrategy::kSize &&
          DumpFile(file_.path()) == old_) {
        EXPECT_EQ(file_.read().size(), before_.size());
      }
      if (ok) {
        ++harmless[describe({fault.op, 0, fault.persistent, fault.partial})];
      }
      if (s.strategy->lostReads > 0) {
        // What was loaded holds zeros for bytes that were not read: no
        // commit takes it; a rollback reads the datafile anew.
        EXPECT_FALSE(ok);
        EXPECT_FALSE(s.db->commit());
        s.strategy->heal();
        EXPECT_TRUE(s.db->rollback());
        ChangeSample(*s.db, kSample, step);
        EXPECT_TRUE(s.db->commit());
        EXPECT_EQ(DumpFile(file_.path()), next_);
      } else if (fault.persistent) {
        if (!holdsAGeneration(s.db->commit())) return;
      } else {
        // The disk works again: the same session commits its changes.
        EXPECT_TRUE(s.db->commit());
        EXPECT_EQ(DumpFile(file_.path()), next_);
      }
      injected += s.strategy->struck();
      s.strategy->heal();
      EXPECT_EQ(DumpStorage(*s.db), next_);  // no change was lost
    }
    // Closing the session writes nothing more; the file takes the change.
    if (!holdsAGeneration(false)) return;
    commitHealthy(c, step);
    EXPECT_EQ(DumpFile(file_.path()), next_);
  }

  // The file holds the old or the new generation; the new one when the
  // commit reported success.
  bool holdsAGeneration(bool committed) {
    const std::string found = DumpFile(file_.path());
    if (committed) {
      EXPECT_EQ(found, next_);
      return found == next_;
    }
    EXPECT_TRUE(found == old_ || found == next_) << found;
    return found == old_ || found == next_;
  }

  static MemoryTmpdir* tmpdir_;
  ScratchFile file_;
  Bytes before_;
  std::string old_;
  std::string next_;
};

MemoryTmpdir* IoFailureCommitTest::tmpdir_ = nullptr;

TEST_P(IoFailureCommitTest, EveryFailurePointLeavesAGenerationAndARetry) {
  const CommitCase& c = GetParam();
  const int step = prepare(c);
  ASSERT_GT(step, 0) << "no commit of this kind";
  before_ = file_.read();
  old_ = DumpFile(file_.path());
  int calls[FailingStrategy::kOpCount];
  {
    Session s(file_.path(), c.mode, c.mapped);
    ChangeSample(*s.db, kSample, step);
    s.strategy->arm({FailingStrategy::kRead, 0, false, false});
    ASSERT_TRUE(s.db->commit());
    for (Op op : kAllOps) calls[op] = s.strategy->calls(op);
  }
  next_ = DumpFile(file_.path());
  ASSERT_NE(old_, next_);
  for (Op op : kAllOps) {
    for (int n = 1; n <= calls[op]; ++n) {
      for (const Fault& fault : faultsAt(op, n)) {
        commitUnder(c, step, fault);
        if (HasFatalFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commits, IoFailureCommitTest,
    ::testing::Values(CommitCase{c4_OpenMode::kReadWrite, false, true},
                      CommitCase{c4_OpenMode::kReadWrite, true, true},
                      CommitCase{c4_OpenMode::kExtend, false, true},
                      CommitCase{c4_OpenMode::kReadWrite, false, false},
                      CommitCase{c4_OpenMode::kReadWrite, true, false},
                      CommitCase{c4_OpenMode::kExtend, false, false}),
    [](const ::testing::TestParamInfo<CommitCase>& info) {
      const CommitCase& c = info.param;
      return "Mode" + std::to_string(static_cast<int>(c.mode)) +
             (c.inPlace ? "InPlace" : "Growing") +
             (c.mapped ? "Mapped" : "Unmapped");
    });

// Opening and loading a datafile (one that has grown once) with its reads
// or size queries failing.
class IoFailureLoadTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { tmpdir_ = new MemoryTmpdir; }
  static void TearDownTestSuite() {
    delete tmpdir_;
    tmpdir_ = nullptr;
    report();
  }

 protected:
  void SetUp() override {
    {
      c4_StorageRoot db(file_.path(), c4_OpenMode::kReadWrite);
      FillSample(db, kSample);
      ASSERT_TRUE(db.commit());
      ChangeSample(db, kSample, 1);
      ASSERT_TRUE(db.commit());
    }
    bytes_ = file_.read();
    full_ = DumpFile(file_.path());
    c4_StorageRoot empty;
    empty_ = DumpStorage(empty);
  }

  static MemoryTmpdir* tmpdir_;
  ScratchFile file_;
  Bytes bytes_;
  std::string full_;
  std::string empty_;
};

MemoryTmpdir* IoFailureLoadTest::tmpdir_ = nullptr;

TEST_F(IoFailureLoadTest, FailuresWhileLoadingNeverLoseTheDatafile) {
  for (bool mapped : {false, true}) {
    for (c4_OpenMode mode : {c4_OpenMode::kReadOnly, c4_OpenMode::kReadWrite}) {
      int calls[FailingStrategy::kOpCount];
      {
        Session s(file_.path(), mode, mapped);
        ASSERT_EQ(DumpStorage(*s.db), full_);
        for (Op op : kAllOps) calls[op] = s.strategy->calls(op);
      }
      for (Op op : {FailingStrategy::kRead, FailingStrategy::kSize}) {
        for (int n = 1; n <= calls[op]; ++n) {
          for (const Fault& fault : faultsAt(op, n)) {
            SCOPED_TRACE(describe(fault) + ", mode " +
                         std::to_string(static_cast<int>(mode)) +
                         (mapped ? ", mapped" : ", unmapped"));
            ++scenarios;
            Session s(file_.path(), mode, mapped, &fault);
            const std::string found = DumpStorage(*s.db);
            EXPECT_GT(s.strategy->struck(), 0);
            injected += s.strategy->struck();
            s.strategy->heal();
            // Values that could not be read are zero, and the strategy
            // knows that reads were lost.
            if (found != full_ && found != empty_) {
              EXPECT_GT(s.strategy->lostReads, 0) << found;
            }
            // A commit after such a load loses nothing of the datafile:
            // with reads lost it writes nothing. (A load that got past
            // the failure, the end scan searching on, has it all and may
            // write it again.)
            s.db->commit();
            if (found != full_) {
              EXPECT_EQ(file_.read(), bytes_);
            }
            EXPECT_EQ(DumpFile(file_.path()), full_);
            file_.write(bytes_);
          }
        }
      }
    }
  }
}

}  // namespace
