// What lies at the end of a datafile's file: bytes appended after the
// datafile, a file cut short, a host file, an interrupted first commit,
// and a file shortened by another program while a storage has it mapped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/strategy.h"
#include "core/view_handle.h"
#include "persist/records/end_record.h"
#include "persist/storage_root.h"
#include "testing/persist_dump.h"
#include "testing/persist_sample.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const PersistSample kSample = {40, 7, 20000};

// A datafile of the sample after commits in mode, growing it each time.
Bytes SampleImage(c4_OpenMode mode, int commits) {
  ScratchFile file;
  c4_StorageRoot db(file.path(), mode);
  FillSample(db, kSample);
  EXPECT_TRUE(db.commit());
  for (int step = 1; step < commits; ++step) {
    ChangeSample(db, kSample, step);
    EXPECT_TRUE(db.commit());
  }
  return file.read();
}

Bytes Appended(Bytes bytes, size_t count, uint8_t value) {
  bytes.insert(bytes.end(), count, value);
  return bytes;
}

Bytes Cut(const Bytes& bytes, size_t count) {
  return Bytes(bytes.begin(), bytes.end() - long(count));
}

// The first commit of a datafile stopped after its header and the
// back-pointer at its new end: no generation was ever complete.
Bytes InterruptedFirstCommit() {
  Bytes bytes(64, 0);
  const uint8_t header[] = {'J', 'L', 0x1A, 0};
  std::copy(header, header + 4, bytes.begin());
  c4_PutBigEndian32(&bytes[4], 64 + 8);
  const c4_EndRecord back = c4_EndRecord::backPointer(56);
  std::copy(back.bytes(), back.bytes() + 8, bytes.begin() + 56);
  return bytes;
}

enum Outcome {
  kContent,  // opens with the sample's content and commits
  kEmpty,    // opens empty, not damaged (no datafile yet)
  kDamaged,  // damaged: empty, commits refused, the file left as it is
};

TEST(FileTailTest, TrailingBytesAreFoundPastAndCutFilesAreDamaged) {
  const Bytes normal = SampleImage(c4_OpenMode::kReadWrite, 3);
  const Bytes extended = SampleImage(c4_OpenMode::kExtend, 3);
  const std::string content = [&] {
    ScratchFile file;
    file.write(normal);
    return DumpFile(file.path());
  }();
  const std::string extendedContent = [&] {
    ScratchFile file;
    file.write(extended);
    return DumpFile(file.path());
  }();
  struct Case {
    const char* name;
    Bytes bytes;
    Outcome outcome;
    const std::string* expected;
  };
  const Case cases[] = {
      {"as committed", normal, kContent, &content},
      {"one stray byte", Appended(normal, 1, 0x41), kContent, &content},
      {"a skip-shaped tail", Appended(normal, 8, 0x80), kContent, &content},
      {"60 KiB appended", Appended(normal, 60 * 1024, 0xFF), kContent,
       &content},
      {"extend mode, stray bytes", Appended(extended, 5, 0), kContent,
       &extendedContent},
      {"70 KiB appended", Appended(normal, 70 * 1024, 0), kDamaged, nullptr},
      {"cut by one byte", Cut(normal, 1), kDamaged, nullptr},
      {"cut by 100 bytes", Cut(normal, 100), kDamaged, nullptr},
      {"cut to the header", Bytes(normal.begin(), normal.begin() + 8), kDamaged,
       nullptr},
      {"interrupted first commit", InterruptedFirstCommit(), kEmpty, nullptr},
      {"a host file", Bytes(5000, 'x'), kEmpty, nullptr},
  };
  for (const Case& c : cases) {
    for (c4_OpenMode mode : {c4_OpenMode::kReadOnly, c4_OpenMode::kReadWrite,
                             c4_OpenMode::kExtend}) {
      SCOPED_TRACE(std::string(c.name) + ", mode " +
                   std::to_string(static_cast<int>(mode)));
      ScratchFile file;
      file.write(c.bytes);
      {
        c4_StorageRoot db(file.path(), mode);
        ASSERT_TRUE(db.hasFile());
        EXPECT_EQ(db.problem(), c.outcome == kDamaged
                                    ? c4_StorageRoot::kDamaged
                                    : c4_StorageRoot::kNoProblem);
        if (c.outcome == kContent) {
          EXPECT_EQ(DumpStorage(db), *c.expected);
        } else {
          EXPECT_EQ(db.description(), "");
        }
        if (mode == c4_OpenMode::kReadOnly) continue;
        db.getAs("extra[x:I]").setRowCount(2);
        EXPECT_EQ(db.commit(), c.outcome != kDamaged);
      }
      if (c.outcome == kDamaged) {
        EXPECT_EQ(file.read(), c.bytes);
        continue;
      }
      // The new commit is found, behind whatever the file held.
      c4_StorageRoot again(file.path(), c4_OpenMode::kReadOnly);
      EXPECT_EQ(again.problem(), c4_StorageRoot::kNoProblem);
      EXPECT_EQ(again.view("extra").rowCount(), 2);
      if (c.outcome == kContent) {
        EXPECT_EQ(again.view("items").rowCount(), kSample.rows);
      }
    }
  }
}

TEST(FileTailTest, CommitBehindTrailingBytesIsFoundOnReopen) {
  ScratchFile file;
  file.write(Appended(SampleImage(c4_OpenMode::kReadWrite, 2), 3, 0x7F));
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    TouchSample(db, 5);
    ASSERT_TRUE(db.commit());
  }
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadOnly);
  EXPECT_EQ(db.problem(), c4_StorageRoot::kNoProblem);
  EXPECT_EQ(db.view("items").cell(0, c4_IntProp("id")).asInt(), -5);
}

// Another program cuts the file while it is mapped: the next commit
// measures the file and refuses to write, and from then on the mapped
// bytes past the new end read as zeros instead of faulting. (A read of
// them before that measure faults: the limit file_strategy.h states.)
TEST(FileTailTest, FileShortenedWhileOpenRefusesToCommit) {
  ScratchFile file;
  file.write(SampleImage(c4_OpenMode::kReadWrite, 2));
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  ASSERT_TRUE(db.strategy()->isMapped());
  c4_ViewHandle items = db.view("items");
  ASSERT_EQ(truncate(file.path(), 4096), 0);
  EXPECT_FALSE(db.commit());
  EXPECT_EQ(db.systemError(), EIO);
  // Columns not loaded yet lie past the cut: they read as zeros.
  EXPECT_FALSE(DumpView(items).empty());
  TouchSample(db, 3);
  EXPECT_FALSE(db.commit());
  EXPECT_EQ(file.read().size(), 4096u);
  // Reloaded, the cut file is damaged.
  EXPECT_FALSE(db.rollback());
  EXPECT_EQ(db.problem(), c4_StorageRoot::kDamaged);
}

}  // namespace
