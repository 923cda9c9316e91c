// Tests of commit aside at the storage level: commits of a storage whose
// datafile stays untouched go into a log in a second storage and come
// back when the log is attached again; full commits, rollbacks, attaching
// and letting go of logs; and what a log that does not fit its datafile
// (damaged records, records of another datafile) does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/strategy.h"
#include "core/view_handle.h"
#include "persist/aside/aside_log.h"
#include "persist/persist.h"
#include "persist/storage_root.h"
#include "testing/scratch_file.h"

namespace {

const c4_IntProp kA("a");
const c4_StringProp kS("s");

// A datafile with v[a:I,s:S] and rows (1, "one"), (2, "two").
void writeSample(const ScratchFile& file) {
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  c4_ViewHandle v = db.getAs("v[a:I,s:S]");
  v.setRowCount(2);
  v.cell(0, kA).setInt(1);
  v.cell(0, kS).setText("one");
  v.cell(1, kA).setInt(2);
  v.cell(1, kS).setText("two");
  ASSERT_TRUE(db.commit());
}

std::string text(const c4_StorageRoot& db, int row) {
  return db.view("v").cell(row, kS).asText();
}

int number(const c4_StorageRoot& db, int row) {
  return db.view("v").cell(row, kA).asInt();
}

int records(const c4_StorageRoot& aside) { return aside.view("_C").rowCount(); }

// A read-only datafile with a log in a file of its own.
struct AsidePair {
  AsidePair() {
    writeSample(main);
    before = main.read();
  }
  std::unique_ptr<c4_StorageRoot> openMain(
      c4_OpenMode mode = c4_OpenMode::kReadOnly) {
    return std::make_unique<c4_StorageRoot>(main.path(), mode);
  }
  std::unique_ptr<c4_StorageRoot> openLog() {
    return std::make_unique<c4_StorageRoot>(log.path(),
                                            c4_OpenMode::kReadWrite);
  }
  ScratchFile main;
  ScratchFile log;
  std::vector<uint8_t> before;
};

TEST(PersistAsideTest, CommitsGoIntoTheLogAndComeBackWhenReattached) {
  AsidePair files;
  {
    auto db = files.openMain();
    auto log = files.openLog();
    ASSERT_TRUE(db->setAside(*log));
    EXPECT_TRUE(db->hasAside());
    EXPECT_EQ(text(*db, 1), "two");
    db->view("v").cell(1, kS).setText("deux");
    ASSERT_TRUE(db->commit());
    // One record for the changed column (the string data; its sizes column
    // is rebuilt too) and one for the structure section.
    const int after = records(*log);
    EXPECT_GE(after, 2);
    // A commit with nothing changed adds nothing.
    ASSERT_TRUE(db->commit());
    EXPECT_EQ(records(*log), after);
    // The same column changed again: new records, the last structure wins.
    db->view("v").cell(0, kA).setInt(7);
    ASSERT_TRUE(db->commit());
    EXPECT_GT(records(*log), after);
    ASSERT_TRUE(log->commit());
  }
  EXPECT_EQ(files.main.read(), files.before);
  {
    auto db = files.openMain();
    EXPECT_EQ(text(*db, 1), "two");  // the datafile alone
    auto log = files.openLog();
    ASSERT_TRUE(db->setAside(*log));
    EXPECT_EQ(text(*db, 1), "deux");
    EXPECT_EQ(number(*db, 0), 7);
    EXPECT_EQ(text(*db, 0), "one");
    // Reading the values loaded the columns from the log; nothing changed,
    // so the next commit adds no structure record.
    const int known = records(*log);
    db->view("v").setRowCount(3);
    db->view("v").cell(2, kS).setText("trois");
    ASSERT_TRUE(db->commit());
    EXPECT_GT(records(*log), known);
    ASSERT_TRUE(db->rollback(false));  // keeps the log
    EXPECT_EQ(text(*db, 2), "trois");
    ASSERT_TRUE(db->rollback(true));  // drops it
    EXPECT_FALSE(db->hasAside());
    EXPECT_EQ(db->view("v").rowCount(), 2);
    EXPECT_EQ(text(*db, 1), "two");
  }
  EXPECT_EQ(files.main.read(), files.before);
}

TEST(PersistAsideTest, ReadOnlyWithoutALogCannotCommit) {
  AsidePair files;
  auto db = files.openMain();
  db->view("v").cell(0, kA).setInt(9);
  EXPECT_FALSE(db->commit());
  c4_StorageRoot memory;
  ASSERT_TRUE(db->setAside(memory));
  EXPECT_EQ(number(*db, 0), 1);  // attaching reloads
  db->view("v").cell(0, kA).setInt(9);
  EXPECT_TRUE(db->commit());
  EXPECT_FALSE(db->commit(true));  // a full commit needs a writable file
  EXPECT_EQ(files.main.read(), files.before);
}

// A full commit brings every column held in the log into the datafile, so
// that the datafile no longer needs the log; the log's structure, built on
// the generation the full commit replaced, is no longer applied.
TEST(PersistAsideTest, FullCommitMakesTheDatafileIndependentOfTheLog) {
  AsidePair files;
  {
    auto db = files.openMain(c4_OpenMode::kReadWrite);
    c4_StorageRoot memory;
    ASSERT_TRUE(db->setAside(memory));
    db->view("v").cell(1, kS).setText("deux");
    ASSERT_TRUE(db->commit());
    EXPECT_EQ(files.main.read(), files.before);
    ASSERT_TRUE(db->rollback(false));  // columns back at their records
    ASSERT_TRUE(db->commit(true));
    EXPECT_TRUE(db->hasAside());
    ASSERT_TRUE(db->rollback(false));
    EXPECT_EQ(text(*db, 1), "deux");
    EXPECT_EQ(text(*db, 0), "one");
  }
  auto alone = files.openMain();
  EXPECT_EQ(text(*alone, 1), "deux");
  EXPECT_EQ(number(*alone, 1), 2);
}

TEST(PersistAsideTest, LogOfANewFileHoldsEverything) {
  ScratchFile main;
  ScratchFile log;
  {
    c4_StorageRoot db(main.path(), c4_OpenMode::kReadWrite);
    c4_StorageRoot aside(log.path(), c4_OpenMode::kReadWrite);
    ASSERT_TRUE(db.setAside(aside));
    c4_ViewHandle v = db.getAs("v[a:I,s:S]");
    v.setRowCount(1);
    v.cell(0, kS).setText("only here");
    ASSERT_TRUE(db.commit());
    ASSERT_TRUE(aside.commit());
  }
  EXPECT_TRUE(main.read().empty());
  c4_StorageRoot db(main.path(), c4_OpenMode::kReadOnly);
  c4_StorageRoot aside(log.path(), c4_OpenMode::kReadOnly);
  EXPECT_EQ(db.view("v").rowCount(), 0);
  ASSERT_TRUE(db.setAside(aside));
  EXPECT_EQ(text(db, 0), "only here");
}

TEST(PersistAsideTest, LogsThatWouldKeepEachOtherOpenAreRefused) {
  ScratchFile a, b, c;
  c4_StorageRoot first(a.path(), c4_OpenMode::kReadWrite);
  c4_StorageRoot second(b.path(), c4_OpenMode::kReadWrite);
  c4_StorageRoot third(c.path(), c4_OpenMode::kReadWrite);
  EXPECT_FALSE(first.setAside(first));
  ASSERT_TRUE(first.setAside(second));
  ASSERT_TRUE(second.setAside(third));
  EXPECT_FALSE(second.setAside(first));
  EXPECT_FALSE(third.setAside(first));
  // A storage in memory has nothing to keep aside from.
  c4_StorageRoot memory;
  EXPECT_FALSE(memory.setAside(third));
  EXPECT_FALSE(memory.hasAside());
}

// Letting go of a log keeps the content, even of columns not yet read
// from it; the aside storage may then go away.
TEST(PersistAsideTest, DetachingKeepsTheContentInMemory) {
  AsidePair files;
  auto db = files.openMain();
  {
    auto log = files.openLog();
    ASSERT_TRUE(db->setAside(*log));
    db->view("v").cell(1, kS).setText("deux");
    ASSERT_TRUE(db->commit());
    ASSERT_TRUE(db->rollback(false));
    log->detachAsideUsers();
    EXPECT_FALSE(db->hasAside());
  }
  EXPECT_EQ(text(*db, 1), "deux");
  EXPECT_EQ(text(*db, 0), "one");
  EXPECT_EQ(db->strategy()->lostReads, 0);
}

// The log follows its aside storage to the root a rollback makes.
TEST(PersistAsideTest, AsideStorageRolledBackStillReceivesCommits) {
  AsidePair files;
  {
    auto db = files.openMain();
    auto log = files.openLog();
    ASSERT_TRUE(db->setAside(*log));
    ASSERT_TRUE(log->rollback());
    db->view("v").cell(0, kA).setInt(5);
    ASSERT_TRUE(db->commit());
    ASSERT_TRUE(log->commit());
  }
  auto db = files.openMain();
  auto log = files.openLog();
  ASSERT_TRUE(db->setAside(*log));
  EXPECT_EQ(number(*db, 0), 5);
}

// --- Logs that do not fit their datafile ---

const c4_IntProp kO("_O");
const c4_ViewProp kD("_D");
const c4_IntProp kK("_K");
const c4_IntProp kR("_R");
const c4_BytesProp kB("_B");

struct Step {
  int skip;
  int resize;
  std::string bytes;
};

void setRecord(c4_ViewHandle log, int id, int base,
               const std::vector<Step>& steps) {
  if (log.rowCount() <= id) log.setRowCount(id + 1);
  log.cell(id, kO).setInt(base);
  c4_ViewHandle rows = log.cell(id, kD).asView();
  rows.setRowCount(int(steps.size()));
  for (size_t i = 0; i < steps.size(); ++i) {
    rows.cell(int(i), kK).setInt(steps[i].skip);
    rows.cell(int(i), kR).setInt(steps[i].resize);
    rows.cell(int(i), kB)
        .setBytes(
            c4_ByteBuf(steps[i].bytes.data(), int(steps[i].bytes.size())));
  }
}

// The text column of v held in a record of a log: the datafile committed
// aside once, with that column's record id and its base in the datafile.
struct TextRecord {
  TextRecord() {
    auto db = files.openMain();
    EXPECT_TRUE(db->setAside(memory));
    db->view("v").cell(0, kS).setText("uno");
    EXPECT_TRUE(db->commit());
    log = memory.view("_C");
    // The record whose bytes are the new strings "uno\0two\0".
    for (int id = 0; id < log.rowCount(); ++id) {
      const c4_ByteBuf bytes = log.cell(id, kD).asView().cell(0, kB).asBytes();
      if (bytes.size() == 8 &&
          std::string(reinterpret_cast<const char*>(bytes.data()), 8) ==
              std::string("uno\0two\0", 8)) {
        id_ = id;
      }
    }
    EXPECT_GE(id_, 0);
  }
  AsidePair files;
  c4_StorageRoot memory;
  c4_ViewHandle log;
  int id_ = -1;
};

// Records whose rows rebuild exactly the column's 8 bytes are applied;
// any other is refused: the column reads as zeros (empty texts), counted
// as lost, and neither kind of commit takes it.
TEST(PersistAsideTest, RecordsThatDoNotRebuildTheColumnAreRefused) {
  struct Case {
    const char* what;
    int base;  // -1: the column's own position in the datafile
    std::vector<Step> steps;
    const char* first;  // the first text after loading, or null: refused
  };
  const Case cases[] = {
      {"whole content", 0, {{0, 0, std::string("abc\0xyz\0", 8)}}, "abc"},
      {"partial, over the base", -1, {{1, 0, "NE"}}, "oNE"},
      {"insert and remove", -1, {{0, 1, "X"}, {2, -1, ""}}, "Xon"},
      {"zeros after the rows", 0, {{0, 0, std::string("ab\0", 3)}}, "ab"},
      {"rebuilds fewer bytes", 0, {{0, -5, "abc"}}, nullptr},
      {"rebuilds more bytes",
       0,
       {{0, 1, std::string("abcdefgh\0", 9)}},
       nullptr},
      {"grows", -1, {{0, 2, "xy"}}, nullptr},
      {"shrinks", -1, {{0, -2, ""}}, nullptr},
      {"steps past the end", -1, {{9, 0, ""}}, nullptr},
      {"stores past the end", -1, {{6, 0, "xyz"}}, nullptr},
      {"removes past the end", -1, {{6, -3, ""}, {0, 3, "abc"}}, nullptr},
      {"negative step", -1, {{-1, 0, "x"}}, nullptr},
      {"base outside the datafile", 100000, {{1, 0, "x"}}, nullptr},
      {"negative base", -5, {{1, 0, "x"}}, nullptr},
      {"no rows", -1, {}, "one"},
  };
  for (const Case& c : cases) {
    TextRecord sample;
    ASSERT_GE(sample.id_, 0);
    // Base -1 stands for the text column's own place: the record's base
    // as the commit wrote it.
    const int own = sample.log.cell(sample.id_, kO).asInt();
    ASSERT_GT(own, 0);
    setRecord(sample.log, sample.id_, c.base == -1 ? own : c.base, c.steps);
    auto db = sample.files.openMain();
    ASSERT_TRUE(db->setAside(sample.memory));
    if (c.first != nullptr) {
      EXPECT_EQ(text(*db, 0), c.first) << c.what;
      EXPECT_EQ(db->strategy()->lostReads, 0) << c.what;
      continue;
    }
    EXPECT_EQ(text(*db, 0), "") << c.what;
    EXPECT_EQ(text(*db, 1), "") << c.what;
    EXPECT_NE(db->strategy()->lostReads, 0) << c.what;
    const int known = records(sample.memory);
    db->view("v").cell(0, kA).setInt(3);
    EXPECT_FALSE(db->commit()) << c.what;
    EXPECT_EQ(records(sample.memory), known) << c.what;
    ASSERT_TRUE(db->rollback(true));
    EXPECT_EQ(text(*db, 0), "one") << c.what;
  }
}

// A structure naming a record the log lacks, or columns outside the
// datafile, gives empty columns; a structure that does not parse, or one
// built on another datafile, is not applied at all.
TEST(PersistAsideTest, StructuresThatDoNotFitTheDatafile) {
  AsidePair files;
  auto db = files.openMain();
  const int32_t root = db->persist()->rootPosition();
  ASSERT_GT(root, 0);
  struct Case {
    const char* what;
    std::string structure;
    int base;
    int rows;  // of v, after attaching
  };
  // reserved 0, "v[a:I]" (6), 1 row; v: size 4 at a record or position.
  const std::string head = std::string("\x80\x86v[a:I]\x81", 9);
  const Case cases[] = {
      {"garbage", "\x01\x02\x03", root, 2},
      {"another datafile", head + "\x84\x00\x80", root + 1, 2},
      {"a record the log lacks", head + std::string("\x84\x00\x8A", 3), root,
       0},
      {"outside the datafile", head + std::string("\x84\x0F\xFF", 3), root, 0},
  };
  for (const Case& c : cases) {
    c4_StorageRoot memory;
    c4_ViewHandle log = memory.getAs(c4_AsideLog::kLayout);
    setRecord(log, 0, c.base, {{0, 0, c.structure}});
    // A last record without rows holds no structure: none is applied.
    c4_StorageRoot trailing;
    c4_ViewHandle empty = trailing.getAs(c4_AsideLog::kLayout);
    setRecord(empty, 0, c.base, {{0, 0, c.structure}});
    setRecord(empty, 1, c.base, {});
    ASSERT_TRUE(db->setAside(trailing)) << c.what;
    EXPECT_EQ(db->view("v").rowCount(), 2) << c.what;
    ASSERT_TRUE(db->setAside(memory)) << c.what;
    EXPECT_EQ(db->view("v").rowCount(), c.rows) << c.what;
    if (c.rows == 2) {
      EXPECT_EQ(text(*db, 1), "two") << c.what;
    }
    ASSERT_TRUE(db->rollback(true));
  }
  EXPECT_EQ(files.main.read(), files.before);
}

// Records a rollback of the aside storage took away: the columns that
// name them read as zeros, counted as lost, and nothing is committed.
TEST(PersistAsideTest, RecordsGoneFromTheLogAreLost) {
  AsidePair files;
  auto db = files.openMain();
  auto log = files.openLog();
  ASSERT_TRUE(db->setAside(*log));
  db->view("v").cell(1, kS).setText("deux");
  ASSERT_TRUE(db->commit());
  ASSERT_TRUE(db->rollback(false));  // columns back at their records
  ASSERT_TRUE(log->rollback());      // the log's storage was never committed
  // Whichever column is read first (the view's own, or its texts) is lost.
  if (db->view("v").rowCount() == 2) {
    EXPECT_EQ(text(*db, 1), "");
  }
  EXPECT_NE(db->strategy()->lostReads, 0);
  db->view("v").setRowCount(3);
  EXPECT_FALSE(db->commit());
  EXPECT_EQ(records(*log), 0);
}

// A commit whose records the aside storage cannot take fails, leaves the
// log as it was and keeps the changes for a later commit.
TEST(PersistAsideTest, CommitTheLogCannotTakeFails) {
  AsidePair files;
  auto db = files.openMain();
  c4_StorageRoot memory;
  // _C with rows and _O of another type: the log's layout is refused.
  c4_ViewHandle taken = memory.getAs("_C[_O:S]");
  taken.setRowCount(1);
  taken.cell(0, c4_StringProp("_O")).setText("mine");
  ASSERT_TRUE(db->setAside(memory));
  db->view("v").cell(0, kA).setInt(4);
  EXPECT_FALSE(db->commit());
  EXPECT_EQ(std::string(memory.description().text()), "_C[_O:S]");
  EXPECT_EQ(memory.view("_C").rowCount(), 1);
  EXPECT_EQ(number(*db, 0), 4);
}

}  // namespace
