// Tests of the commit's layout and order of writes, byte for byte: the
// example datafile of a new storage, its growing and in-place commits and
// the free space they leave, commits that write nothing, the extend mode,
// a datafile appended to another file, the serializing save, and where
// the flushes to stable storage fall.

#include "persist/commit/save_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/io/file_stream.h"
#include "persist/records/end_record.h"
#include "persist/storage_root.h"
#include "testing/datafile_image.h"
#include "testing/persist_dump.h"
#include "testing/persist_memory_stream.h"
#include "testing/persist_probe_strategy.h"
#include "testing/persist_sample.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// The structure section of v[a:I] whose subview column lies at pos (<128).
Bytes structureAt(int subviewPos) {
  return {0x80,
          0x86,
          'v',
          '[',
          'a',
          ':',
          'I',
          ']',
          0x81,
          0x84,
          uint8_t(0x80 | subviewPos)};
}
// The subview column of v whose column of a lies at pos (< 128).
Bytes subviewAt(int columnPos) {
  return {0x80, 0x81, 0x86, uint8_t(0x80 | columnPos)};
}
Bytes columnOfA(uint8_t value) { return {value, 0, 0, 0, 0, 0}; }

// A storage v[a:I] with one row on a file, in the given mode.
class ExampleStorage {
 public:
  ExampleStorage(const char* path, c4_OpenMode mode, int32_t value)
      : probe_(new PersistProbeStrategy), a_("a") {
    probe_->dataOpen(path, mode);
    db_.reset(new c4_StorageRoot(probe_, true, mode));
    v_ = db_->getAs("v[a:I]");
    if (v_.rowCount() == 0) {
      c4_RowValue row;
      row.cell(a_).setInt(value);
      v_.append(row);
    }
  }
  c4_StorageRoot& db() { return *db_; }
  PersistProbeStrategy& probe() { return *probe_; }
  void set(int32_t value) { v_.cell(0, a_).setInt(value); }

 private:
  PersistProbeStrategy* probe_;  // owned by the storage
  c4_IntProp a_;
  std::unique_ptr<c4_StorageRoot> db_;
  c4_ViewHandle v_;
};

TEST(SaveWalkTest, ExampleCommitsByteForByte) {
  ScratchFile file;
  ExampleStorage example(file.path(), c4_OpenMode::kReadWrite, 5);
  ASSERT_TRUE(example.db().commit());
  const Bytes first = DatafileImage::example45();
  EXPECT_EQ(file.read(), first);

  // Growing: everything new goes after the old end.
  example.set(6);
  ASSERT_TRUE(example.db().commit());
  DatafileImage second;
  second.put(0, first)
      .header(0, 90)
      .extension(45, 45)
      .put(53, columnOfA(6))
      .put(59, subviewAt(53))
      .put(63, structureAt(59))
      .backPointer(74)
      .root(82, 11, 63);
  EXPECT_EQ(file.read(), second.bytes());

  // In place: the first generation's space is free again.
  example.set(7);
  ASSERT_TRUE(example.db().commit());
  DatafileImage third;
  third.put(0, second.bytes())
      .put(8, columnOfA(7))
      .put(14, subviewAt(8))
      .put(18, structureAt(14))
      .root(82, 11, 18);
  EXPECT_EQ(file.read(), third.bytes());
  int64_t bytes = 0;
  EXPECT_EQ(example.db().freeSpace(&bytes), 1);
  EXPECT_EQ(bytes, 45);  // positions 29 to 74
}

TEST(SaveWalkTest, CommitWithoutChangesWritesNothing) {
  ScratchFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    FillSample(db, {20, 0, 0});
    ASSERT_TRUE(db.commit());
  }
  PersistProbeStrategy* probe = new PersistProbeStrategy;
  probe->dataOpen(file.path(), c4_OpenMode::kReadWrite);
  c4_StorageRoot db(probe, true, c4_OpenMode::kReadWrite);
  EXPECT_TRUE(db.commit());
  EXPECT_EQ(probe->writes, 0);
  ChangeSample(db, {20, 0, 0}, 1);
  EXPECT_TRUE(db.commit());
  const int writes = probe->writes;
  EXPECT_GT(writes, 0);
  EXPECT_TRUE(db.commit());
  EXPECT_EQ(probe->writes, writes);
}

TEST(SaveWalkTest, StorageWithoutViewsWritesNothing) {
  ScratchFile file;
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  EXPECT_TRUE(db.commit());
  EXPECT_TRUE(file.read().empty());
  db.getAs("v[a:I]");
  db.getAs("v");  // dropped again
  EXPECT_TRUE(db.commit());
  EXPECT_TRUE(file.read().empty());
}

TEST(SaveWalkTest, ExtendModeAlwaysAppendsAndKeepsTheFirstLength) {
  ScratchFile file;
  ExampleStorage example(file.path(), c4_OpenMode::kExtend, 5);
  ASSERT_TRUE(example.db().commit());
  EXPECT_EQ(file.read(), DatafileImage::example45());
  EXPECT_EQ(example.db().freeSpace(), -1);
  size_t size = 45;
  for (int value = 6; value < 9; ++value) {
    example.set(value);
    ASSERT_TRUE(example.db().commit());
    const Bytes bytes = file.read();
    EXPECT_GT(bytes.size(), size);
    size = bytes.size();
    // The first generation is untouched, header included.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 45),
              DatafileImage::example45());
  }
  EXPECT_EQ(DumpFile(file.path()), "v[a:I]=[v:V]{[a:I]{8}}");
}

TEST(SaveWalkTest, ReadOnlyModeCommitsNothing) {
  ScratchFile file;
  file.write(DatafileImage::example45());
  ExampleStorage example(file.path(), c4_OpenMode::kReadOnly, 5);
  example.set(9);
  EXPECT_FALSE(example.db().commit());
  EXPECT_EQ(example.probe().writes, 0);
  EXPECT_EQ(file.read(), DatafileImage::example45());
}

TEST(SaveWalkTest, DatafileIsAppendedToAFileThatHoldsNone) {
  ScratchFile file;
  const Bytes host(1000, 0x41);
  file.write(host);
  {
    ExampleStorage example(file.path(), c4_OpenMode::kReadWrite, 5);
    ASSERT_TRUE(example.db().commit());
  }
  // Positions are relative to the datafile's own header.
  EXPECT_EQ(file.read(), Concat(host, DatafileImage::example45()));
  ExampleStorage reopened(file.path(), c4_OpenMode::kReadWrite, 0);
  EXPECT_EQ(reopened.db().strategy()->baseOffset, 1000);
  EXPECT_EQ(DumpStorage(reopened.db()), "v[a:I]=[v:V]{[a:I]{5}}");
  reopened.set(6);
  ASSERT_TRUE(reopened.db().commit());
  EXPECT_EQ(DumpFile(file.path()), "v[a:I]=[v:V]{[a:I]{6}}");
  const Bytes bytes = file.read();
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 1000), host);
}

TEST(SaveWalkTest, SerializingSaveLaysColumnsOutFromTheStart) {
  ScratchFile file;
  ScratchFile stream;
  ExampleStorage example(file.path(), c4_OpenMode::kReadWrite, 5);
  ASSERT_TRUE(example.db().commit());
  example.set(6);
  ASSERT_TRUE(example.db().commit());
  example.set(5);  // uncommitted: the stream shows the current content
  FILE* out = std::fopen(stream.path(), "wb");
  ASSERT_NE(out, nullptr);
  {
    c4_FileStream sink(out, true);
    EXPECT_TRUE(example.db().saveTo(sink));
  }
  EXPECT_EQ(stream.read(), DatafileImage::example45());
  // The storage's own columns stay where they were: the change is still
  // to be committed.
  example.set(5);
  ASSERT_TRUE(example.db().commit());
  EXPECT_EQ(DumpFile(file.path()), "v[a:I]=[v:V]{[a:I]{5}}");
}

TEST(SaveWalkTest, SerializingSaveLeavesTheStorageAsItWas) {
  ScratchFile file;
  ScratchFile stream;
  ExampleStorage example(file.path(), c4_OpenMode::kReadWrite, 5);
  example.db().getAs("w[x:I,sub[y:I]]").setRowCount(2);
  ASSERT_TRUE(example.db().commit());
  example.set(6);  // the columns no longer lie where a stream puts them
  ASSERT_TRUE(example.db().commit());
  const int writes = example.probe().writes;
  FILE* out = std::fopen(stream.path(), "wb");
  ASSERT_NE(out, nullptr);
  {
    c4_FileStream sink(out, true);
    EXPECT_TRUE(example.db().saveTo(sink));
  }
  // Nothing became dirty: the next commit has nothing to write.
  ASSERT_TRUE(example.db().commit());
  EXPECT_EQ(example.probe().writes, writes);
}

// Where the flushes to stable storage fall: right before and right after
// the root record, and after the first back-pointer of a growing commit.
TEST(SaveWalkTest, RootRecordIsFencedByFlushes) {
  ScratchFile file;
  ExampleStorage example(file.path(), c4_OpenMode::kReadWrite, 5);
  ASSERT_TRUE(example.db().commit());
  for (int value : {6, 7}) {  // growing, then in place
    example.set(value);
    example.probe().events.clear();
    ASSERT_TRUE(example.db().commit());
    const auto& events = example.probe().events;
    size_t root = 0;
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind == 'W' && events[i].pos == 82) root = i;
    }
    ASSERT_GT(root, 0u);
    ASSERT_LT(root + 1, events.size());
    EXPECT_EQ(events[root - 1].kind, 'F') << value;
    EXPECT_EQ(events[root + 1].kind, 'F') << value;
    if (value == 6) {
      EXPECT_EQ(events[0].kind, 'W');
      EXPECT_EQ(events[0].pos, 74);  // the back-pointer at the new end
      EXPECT_EQ(events[1].kind, 'F');
    }
  }
}

}  // namespace

// --- Tables that loading would refuse or drop ---

namespace {

const int kMaxRows = c4_HandlerSeq::kMaxStoredRows;
const int kMaxDepth = c4_HandlerSeq::kMaxStoredDepth;
const c4_ViewProp kSub("sub");

// The table at the end of a chain of t[sub[^]] subviews, levels deep, each
// level but the last with one row.
c4_ViewHandle chainEnd(c4_StorageRoot& db, int levels) {
  c4_ViewHandle level = db.getAs("t[sub[^]]");
  for (int depth = 1; depth < levels; ++depth) {
    if (level.rowCount() == 0) level.setRowCount(1);
    level = level.cell(0, kSub).asView();
  }
  return level;
}

// Tables at depth 1 and below, with one row each, in the chain of t.
int chainLength(c4_StorageRoot& db) {
  c4_ViewHandle level = db.view("t");
  int levels = 0;
  for (; level.rowCount() == 1; ++levels) level = level.cell(0, kSub).asView();
  return levels;
}

// Each case sets a table's size to `size` (too big for a datafile) or to
// `size - 1` (the largest that loads), and reads back the size it finds.
const struct {
  const char* name;
  void (*setSize)(c4_StorageRoot& db, int size);
  int (*loadedSize)(c4_StorageRoot& db);
  int tooBig;
} kUnloadable[] = {
    {"rows of a view",
     [](c4_StorageRoot& db, int size) { db.getAs("v[a:I]").setRowCount(size); },
     [](c4_StorageRoot& db) { return db.view("v").rowCount(); }, kMaxRows + 1},
    {"rows of a subview",
     [](c4_StorageRoot& db, int size) {
       c4_ViewHandle w = db.getAs("w[sub[a:I]]");
       w.setRowCount(1);
       w.cell(0, kSub).asView().setRowCount(size);
     },
     [](c4_StorageRoot& db) {
       return db.view("w").cell(0, kSub).asView().rowCount();
     },
     kMaxRows + 1},
    // Levels of one row each: tables nested deeper than the limit are read
    // back as empty.
    {"nesting",
     [](c4_StorageRoot& db, int size) {
       chainEnd(db, kMaxDepth + 1).setRowCount(size == kMaxDepth + 1 ? 1 : 0);
     },
     chainLength, kMaxDepth + 1},
};

}  // namespace

TEST(SaveWalkLimitTest, CommitAndSaveFailRatherThanWriteWhatCannotLoad) {
  for (const auto& c : kUnloadable) {
    SCOPED_TRACE(c.name);
    ScratchFile file;
    {
      c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
      FillSample(db, {3, 0, 0});
      ASSERT_TRUE(db.commit());
      const Bytes before = file.read();
      const std::string content = DumpFile(file.path());

      c.setSize(db, c.tooBig);
      EXPECT_FALSE(db.commit());
      EXPECT_EQ(file.read(), before);
      EXPECT_EQ(DumpFile(file.path()), content);
      PersistMemoryStream stream;
      EXPECT_FALSE(db.saveTo(stream));
      EXPECT_TRUE(stream.bytes.empty());

      // The storage is still sound: the largest size that loads commits.
      c.setSize(db, c.tooBig - 1);
      ASSERT_TRUE(db.commit());
      PersistMemoryStream saved;
      ASSERT_TRUE(db.saveTo(saved));
      c4_StorageRoot copy;
      ASSERT_TRUE(copy.loadFrom(saved));
      EXPECT_EQ(c.loadedSize(copy), c.tooBig - 1);
    }
    c4_StorageRoot reopened(file.path(), c4_OpenMode::kReadOnly);
    EXPECT_EQ(c.loadedSize(reopened), c.tooBig - 1);
  }
}
