// Tests of the file strategy: opening and creating files, transfers, the
// whole-file mapping and its renewal after the file grows, the file size it
// keeps track of, and the bounded number of size queries while a datafile
// with many columns is loaded.

#include "persist/io/file_strategy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "persist/records/end_scan.h"
#include "persist/storage_root.h"
#include "testing/datafile_image.h"
#include "testing/failing_strategy.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes mapped(const c4_Strategy& s, int pos, int len) {
  const uint8_t* p = s.mappedRange(pos, len);
  return p != nullptr ? Bytes(p, p + len) : Bytes();
}

TEST(FileStrategyTest, MissingFileReadOnlyLeavesTheStrategyInvalid) {
  ScratchFile scratch;
  scratch.remove();
  c4_FileStrategy s;
  EXPECT_FALSE(s.dataOpen(scratch.path(), c4_OpenMode::kReadOnly));
  EXPECT_FALSE(s.isValid());
  EXPECT_EQ(s.fileSize(), -1);
  uint8_t buf[8];
  EXPECT_EQ(s.dataRead(0, buf, 8), -1);
  EXPECT_NE(access(scratch.path(), F_OK), 0);
}

TEST(FileStrategyTest, MissingFileWritableIsCreatedEmpty) {
  ScratchFile scratch;
  scratch.remove();
  c4_FileStrategy s;
  EXPECT_FALSE(s.dataOpen(scratch.path(), c4_OpenMode::kReadWrite));
  EXPECT_TRUE(s.isValid());
  EXPECT_EQ(s.fileSize(), 0);
  EXPECT_FALSE(s.isMapped());
  EXPECT_EQ(access(scratch.path(), F_OK), 0);
}

TEST(FileStrategyTest, DirectoryIsNotOpened) {
  const char* dir = "/tmp";
  for (c4_OpenMode mode : {c4_OpenMode::kReadOnly, c4_OpenMode::kReadWrite}) {
    c4_FileStrategy s;
    EXPECT_FALSE(s.dataOpen(dir, mode));
    EXPECT_FALSE(s.isValid()) << static_cast<int>(mode);
  }
}

TEST(FileStrategyTest, OpenedDescriptorsAreCloseOnExec) {
  ScratchFile scratch;
  for (c4_OpenMode mode : {c4_OpenMode::kReadOnly, c4_OpenMode::kReadWrite}) {
    c4_FileStrategy s;
    EXPECT_TRUE(s.dataOpen(scratch.path(), mode));
    ASSERT_NE(s.file(), nullptr);
    EXPECT_TRUE(fcntl(fileno(s.file()), F_GETFD) & FD_CLOEXEC)
        << static_cast<int>(mode);
  }
}

TEST(FileStrategyTest, ExistingFileIsMappedWhole) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadOnly));
  EXPECT_EQ(s.strategyFlag(), 0);
  EXPECT_EQ(s.fileSize(), 45);
  ASSERT_TRUE(s.isMapped());
  EXPECT_EQ(s.dataSize, 45);
  EXPECT_EQ(mapped(s, 0, 45), DatafileImage::example45());
  EXPECT_EQ(s.mappedRange(40, 6), nullptr);
}

TEST(FileStrategyTest, ReadsAreShortAtTheEndAndFailBeforeTheStart) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadOnly));
  uint8_t buf[16];
  EXPECT_EQ(s.dataRead(40, buf, 16), 5);
  EXPECT_EQ(s.dataRead(45, buf, 16), 0);
  EXPECT_EQ(s.dataRead(-1, buf, 1), -1);
  s.setBase(10);
  EXPECT_EQ(s.dataRead(-10, buf, 4), 4);
  EXPECT_EQ(s.dataRead(-11, buf, 4), -1);
}

TEST(FileStrategyTest, WritesToAReadOnlyFileRecordAFailure) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadOnly));
  s.dataWrite(0, "x", 1);
  s.dataCommit(0);
  EXPECT_NE(s.failure, 0);
  EXPECT_EQ(scratch.read(), DatafileImage::example45());
}

TEST(FileStrategyTest, LocatesADatafileAppendedToAHostAndMapsItInPlace) {
  ScratchFile scratch;
  const Bytes host(5000, 0x90);
  scratch.write(Concat(host, DatafileImage::example45()));
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadOnly));
  EXPECT_EQ(c4_EndScan::locate(s, s.fileSize()), 5045);
  EXPECT_EQ(s.baseOffset, 5000);
  EXPECT_EQ(s.rootPos, 18);
  EXPECT_EQ(s.rootLen, 11);
  EXPECT_EQ(s.dataSize, 45);
  const Bytes example = DatafileImage::example45();
  EXPECT_EQ(mapped(s, 18, 11),
            Bytes(example.begin() + 18, example.begin() + 29));
  uint8_t header[8];
  ASSERT_EQ(s.dataRead(0, header, 8), 8);
  EXPECT_EQ(Bytes(header, header + 8),
            Bytes(example.begin(), example.begin() + 8));
}

TEST(FileStrategyTest, CommitWithALimitRemapsTheGrownFile) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadWrite));
  const Bytes tail = {1, 2, 3, 4, 5, 6, 7, 8};
  s.dataWrite(100, tail.data(), 8);  // leaves a gap of zeros
  s.dataCommit(0);                   // flushed, but not remapped
  EXPECT_EQ(s.failure, 0);
  EXPECT_EQ(s.dataSize, 45);
  EXPECT_EQ(s.mappedRange(100, 8), nullptr);
  s.dataCommit(108);
  EXPECT_EQ(s.dataSize, 108);
  EXPECT_EQ(mapped(s, 100, 8), tail);
  EXPECT_EQ(mapped(s, 45, 8), Bytes(8, 0));
  uint8_t buf[8];
  ASSERT_EQ(s.dataRead(100, buf, 8), 8);
  EXPECT_EQ(Bytes(buf, buf + 8), tail);
  EXPECT_EQ(scratch.read().size(), 108u);
}

TEST(FileStrategyTest, MappingFollowsTheBaseAfterRemapping) {
  ScratchFile scratch;
  scratch.write(Concat(Bytes(100, 0x41), DatafileImage::example45()));
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadWrite));
  ASSERT_EQ(c4_EndScan::locate(s, s.fileSize()), 145);
  s.dataWrite(45, "abcdefgh", 8);
  s.dataCommit(53);
  EXPECT_EQ(s.dataSize, 53);
  EXPECT_EQ(mapped(s, 45, 8), Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  EXPECT_EQ(mapped(s, 0, 2), Bytes({'J', 'L'}));
}

// Writes that continue where the last one ended are buffered without a
// seek; every other position, and a read or size query in between, must
// still land where asked.
TEST(FileStrategyTest, WritesLandWhereAskedInAnyOrder) {
  ScratchFile scratch;
  c4_FileStrategy s;
  s.dataOpen(scratch.path(), c4_OpenMode::kReadWrite);
  ASSERT_TRUE(s.isValid());
  s.dataWrite(0, "abcd", 4);
  s.dataWrite(4, "efgh", 4);  // continues
  s.dataWrite(2, "XY", 2);    // goes back
  s.dataWrite(4, "Z", 1);     // continues
  s.dataWrite(5, "F", 1);     // continues
  char buf[2];
  ASSERT_EQ(s.dataRead(0, buf, 2), 2);  // leaves the position elsewhere
  EXPECT_EQ(std::string(buf, 2), "ab");
  s.dataWrite(6, "G", 1);  // where the last write ended, after a read
  EXPECT_EQ(s.fileSize(), 8);
  s.dataWrite(7, "H", 1);  // where the last write ended, after a size query
  s.dataWrite(8, "ij", 2);
  s.dataCommit(0);
  EXPECT_EQ(s.failure, 0);
  const std::vector<uint8_t> bytes = scratch.read();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abXYZFGHij");
}

TEST(FileStrategyTest, SuppliedFileStaysOpenAfterTheStrategy) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  FILE* file = std::fopen(scratch.path(), "rb");
  ASSERT_NE(file, nullptr);
  {
    c4_FileStrategy s(file);
    EXPECT_TRUE(s.isValid());
    EXPECT_TRUE(s.isMapped());
    EXPECT_EQ(c4_EndScan::locate(s, -1), 45);
  }
  EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(file), 'J');
  std::fclose(file);
}

TEST(FileStrategyTest, ReopeningReplacesTheOwnedFile) {
  ScratchFile first, second;
  first.write(DatafileImage::example45());
  second.write(Bytes(10, 0x55));
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(first.path(), c4_OpenMode::kReadOnly));
  ASSERT_TRUE(s.dataOpen(second.path(), c4_OpenMode::kReadOnly));
  EXPECT_EQ(s.fileSize(), 10);
  EXPECT_EQ(mapped(s, 0, 10), Bytes(10, 0x55));
}

// --- The known file size ---

// Bytes appended to the file behind the strategy's back.
void appendBehind(const ScratchFile& scratch, size_t count) {
  FILE* f = std::fopen(scratch.path(), "ab");
  ASSERT_NE(f, nullptr);
  const Bytes bytes(count, 0x33);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, count, f), count);
  std::fclose(f);
}

TEST(FileStrategyTest, KnownSizeFollowsOwnWritesWithoutAskingTheFile) {
  ScratchFile scratch;
  scratch.write(Concat(Bytes(100, 0x41), DatafileImage::example45()));
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadWrite));
  EXPECT_EQ(s.knownFileSize(), 145);
  appendBehind(scratch, 5);  // the known size is not asked again...
  EXPECT_EQ(s.knownFileSize(), 145);
  EXPECT_EQ(s.fileSize(), 150);  // ...but fileSize() always is
  EXPECT_EQ(s.knownFileSize(), 150);
  s.setBase(100);
  s.dataWrite(60, "abcd", 4);  // base-relative: ends at 164
  EXPECT_EQ(s.knownFileSize(), 164);
  s.dataWrite(10, "ab", 2);  // inside: no change
  s.dataWrite(200, "", 0);   // nothing written: no change
  EXPECT_EQ(s.knownFileSize(), 164);
  EXPECT_EQ(s.fileSize(), 164);
  EXPECT_EQ(s.failure, 0);
}

TEST(FileStrategyTest, KnownSizeIsForgottenAfterAFailure) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(),
                         c4_OpenMode::kReadOnly));  // read-only: writes fail
  EXPECT_EQ(s.knownFileSize(), 45);
  appendBehind(scratch, 3);
  s.dataWrite(45, "abc", 3);
  s.dataCommit(0);
  EXPECT_NE(s.failure, 0);
  EXPECT_EQ(s.knownFileSize(), 48);  // asked the file again
}

// A full disk stores part of a record that extends the file; the failed
// flush cuts the file back to its size at the last successful flush, so
// that no torn record is left at its end.
TEST(FileStrategyTest, FailedWriteCutsOffWhatItAppended) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  for (bool partial : {false, true}) {
    FailingStrategy s;
    ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadWrite));
    s.dataWrite(45, "12345678", 8);
    s.dataCommit(0);  // settled at 53
    s.arm({FailingStrategy::kWrite, 2, false, partial});
    s.dataWrite(56, "xy", 2);        // buffered, then dropped
    s.dataWrite(60, "abcdefgh", 8);  // fails
    s.dataWrite(70, "ABCDEFGH", 8);  // dropped: the series failed
    EXPECT_EQ(s.failure, ENOSPC);
    s.dataCommit(0);
    const Bytes bytes = scratch.read();
    EXPECT_EQ(bytes.size(), 53u) << partial;
    EXPECT_EQ(Bytes(bytes.begin() + 45, bytes.end()),
              Bytes({'1', '2', '3', '4', '5', '6', '7', '8'}));
    scratch.write(DatafileImage::example45());
  }
}

TEST(FileStrategyTest, FailedFlushDropsTheBufferedBytes) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  {
    FailingStrategy s;
    ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadWrite));
    s.arm({FailingStrategy::kFlush, 1, false, false});
    s.dataWrite(45, "abcdefgh", 8);
    s.dataCommit(0);
    EXPECT_EQ(s.failure, EIO);
  }  // closing flushes nothing more
  EXPECT_EQ(scratch.read(), DatafileImage::example45());
}

TEST(FileStrategyTest, ClosedStrategyKnowsNoSize) {
  c4_FileStrategy s;
  EXPECT_EQ(s.knownFileSize(), -1);
  ScratchFile scratch;
  scratch.write(Bytes(7, 1));
  ASSERT_TRUE(s.dataOpen(scratch.path(), c4_OpenMode::kReadOnly));
  EXPECT_EQ(s.knownFileSize(), 7);
  scratch.remove();
  EXPECT_FALSE(s.dataOpen(scratch.path(), c4_OpenMode::kReadOnly));
  EXPECT_EQ(s.knownFileSize(), -1);
}

TEST(FileStrategyTest, SyncWithoutAFileSucceeds) {
  c4_FileStrategy s;
  s.dataSync();
  EXPECT_EQ(s.failure, 0);
}

// Size queries while a datafile with `views` top-level views (three
// columns each) is opened and loaded: a fixed number, however many
// columns there are.
int sizeQueriesToLoad(int views, bool mapped) {
  ScratchFile scratch;
  {
    c4_StorageRoot db(scratch.path(), c4_OpenMode::kReadWrite);
    const c4_IntProp a("a");
    const c4_StringProp b("b");
    for (int v = 0; v < views; ++v) {
      const std::string name = "v" + std::to_string(v);
      c4_ViewHandle view = db.getAs((name + "[a:I,b:S]").c_str());
      view.setRowCount(2);
      view.cell(1, a).setInt(v);
      view.cell(1, b).setText(name.c_str());
    }
    EXPECT_TRUE(db.commit());
  }
  FailingStrategy* s = new FailingStrategy(mapped);
  s->dataOpen(scratch.path(), c4_OpenMode::kReadWrite);
  c4_StorageRoot db(s, true, c4_OpenMode::kReadWrite);
  EXPECT_EQ(db.view(("v" + std::to_string(views - 1)).c_str()).rowCount(), 2);
  return s->calls(FailingStrategy::kSize);
}

TEST(FileStrategyTest, LoadingManyColumnsAsksTheFileSizeAFixedNumberOfTimes) {
  for (bool mapped : {true, false}) {
    const int few = sizeQueriesToLoad(2, mapped);
    EXPECT_LE(few, 3) << mapped;
    EXPECT_EQ(sizeQueriesToLoad(150, mapped), few) << mapped;
  }
}

}  // namespace
