// Tests of the file strategy: opening and creating files, transfers, the
// whole-file mapping and its renewal after the file grows.

#include "persist/file_strategy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/datafile_image.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Copies len bytes from the strategy's mapping at pos, or gives an empty vector when mappedRange
// returns null, so a range outside the mapping never equals the expected bytes.
Bytes mapped(const c4_Strategy& s, int pos, int len) {
  const uint8_t* p = s.mappedRange(pos, len);
  return p != nullptr ? Bytes(p, p + len) : Bytes();
}

TEST(FileStrategyTest, MissingFileReadOnlyLeavesTheStrategyInvalid) {
  ScratchFile scratch;
  scratch.remove();
  c4_FileStrategy s;
  EXPECT_FALSE(s.dataOpen(scratch.path(), 0));
  EXPECT_FALSE(s.isValid());
  EXPECT_EQ(s.fileSize(), -1);
  uint8_t buf[8];
  EXPECT_EQ(s.dataRead(0, buf, 8), -1);
  // Read-only mode must not create the missing file as a side effect.
  EXPECT_NE(access(scratch.path(), F_OK), 0);
}

TEST(FileStrategyTest, MissingFileWritableIsCreatedEmpty) {
  ScratchFile scratch;
  scratch.remove();
  c4_FileStrategy s;
  // In mode 1 the open falls back to creating the file, so dataOpen reports false (nothing
  // existed) while isValid is true; an empty file gets no mapping.
  EXPECT_FALSE(s.dataOpen(scratch.path(), 1));
  EXPECT_TRUE(s.isValid());
  EXPECT_EQ(s.fileSize(), 0);
  EXPECT_FALSE(s.isMapped());
  EXPECT_EQ(access(scratch.path(), F_OK), 0);
}

TEST(FileStrategyTest, DirectoryIsNotOpened) {
  const char* dir = "/tmp";
  // Opening fails in both modes, and in mode 1 the fallback creation does not leave a file open
  // either.
  for (int mode : {0, 1}) {
    c4_FileStrategy s;
    EXPECT_FALSE(s.dataOpen(dir, mode));
    EXPECT_FALSE(s.isValid()) << mode;
  }
}

TEST(FileStrategyTest, OpenedDescriptorsAreCloseOnExec) {
  ScratchFile scratch;
  for (int mode : {0, 1}) {
    c4_FileStrategy s;
    EXPECT_TRUE(s.dataOpen(scratch.path(), mode));
    ASSERT_NE(s.file(), nullptr);
    // The flag is read from the descriptor under the stdio file, for the read-only and the
    // writable open alike.
    EXPECT_TRUE(fcntl(fileno(s.file()), F_GETFD) & FD_CLOEXEC) << mode;
  }
}

TEST(FileStrategyTest, ExistingFileIsMappedWhole) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), 0));
  EXPECT_EQ(s.strategyFlag(), 0);
  EXPECT_EQ(s.fileSize(), 45);
  ASSERT_TRUE(s.isMapped());
  EXPECT_EQ(s.dataSize, 45);
  EXPECT_EQ(mapped(s, 0, 45), DatafileImage::example45());
  // 40 + 6 runs one byte past the 45 mapped bytes, so mappedRange returns null rather than a
  // partial view.
  EXPECT_EQ(s.mappedRange(40, 6), nullptr);
}

TEST(FileStrategyTest, ReadsAreShortAtTheEndAndFailBeforeTheStart) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), 0));
  uint8_t buf[16];
  // From 40 only 5 bytes remain; at 45 nothing remains; a position before the start fails the seek
  // and gives -1.
  EXPECT_EQ(s.dataRead(40, buf, 16), 5);
  EXPECT_EQ(s.dataRead(45, buf, 16), 0);
  EXPECT_EQ(s.dataRead(-1, buf, 1), -1);
  // With base 10, position -10 seeks to file offset 0 and succeeds, while -11 would be offset -1
  // and fails.
  s.setBase(10);
  EXPECT_EQ(s.dataRead(-10, buf, 4), 4);
  EXPECT_EQ(s.dataRead(-11, buf, 4), -1);
}

TEST(FileStrategyTest, WritesToAReadOnlyFileRecordAFailure) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), 0));
  s.dataWrite(0, "x", 1);
  // dataCommit(0) only flushes; the failure from the write or the flush must be recorded, and the
  // file must stay unchanged.
  s.dataCommit(0);
  EXPECT_NE(s.failure, 0);
  EXPECT_EQ(scratch.read(), DatafileImage::example45());
}

TEST(FileStrategyTest, LocatesADatafileAppendedToAHostAndMapsItInPlace) {
  ScratchFile scratch;
  const Bytes host(5000, 0x90);
  scratch.write(Concat(host, DatafileImage::example45()));
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), 0));
  // endOfData finds the datafile after the 5000-byte host and sets baseOffset, so later positions
  // are relative to the datafile's start.
  EXPECT_EQ(s.endOfData(s.fileSize()), 5045);
  EXPECT_EQ(s.baseOffset, 5000);
  EXPECT_EQ(s.rootPos, 18);
  EXPECT_EQ(s.rootLen, 11);
  EXPECT_EQ(s.dataSize, 45);
  const Bytes example = DatafileImage::example45();
  // The mapping covers the whole file, but mappedRange applies the base, so position 18 shows the
  // datafile's bytes 18 to 29, not the host's filler.
  EXPECT_EQ(mapped(s, 18, 11), Bytes(example.begin() + 18, example.begin() + 29));
  uint8_t header[8];
  ASSERT_EQ(s.dataRead(0, header, 8), 8);
  EXPECT_EQ(Bytes(header, header + 8), Bytes(example.begin(), example.begin() + 8));
}

TEST(FileStrategyTest, CommitWithALimitRemapsTheGrownFile) {
  ScratchFile scratch;
  scratch.write(DatafileImage::example45());
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(scratch.path(), 1));
  const Bytes tail = {1, 2, 3, 4, 5, 6, 7, 8};
  s.dataWrite(100, tail.data(), 8);  // leaves a gap of zeros
  s.dataCommit(0);                   // flushed, but not remapped
  EXPECT_EQ(s.failure, 0);
  EXPECT_EQ(s.dataSize, 45);
  EXPECT_EQ(s.mappedRange(100, 8), nullptr);
  // A positive limit remaps, so dataSize and the mapping now cover all 108 bytes, including the
  // zero gap from 45 on.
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
  ASSERT_TRUE(s.dataOpen(scratch.path(), 1));
  ASSERT_EQ(s.endOfData(s.fileSize()), 145);
  s.dataWrite(45, "abcdefgh", 8);
  s.dataCommit(53);
  EXPECT_EQ(s.dataSize, 53);
  EXPECT_EQ(mapped(s, 45, 8), Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  // After the remap, position 0 still resolves through the base of 100 to the datafile's own first
  // bytes rather than the host's 0x41 filler.
  EXPECT_EQ(mapped(s, 0, 2), Bytes({'J', 'L'}));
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
    EXPECT_EQ(s.endOfData(-1), 45);
  }
  // The destructor must not close a supplied file, so it can still be read here.
  EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(file), 'J');
  std::fclose(file);
}

TEST(FileStrategyTest, ReopeningReplacesTheOwnedFile) {
  ScratchFile first, second;
  first.write(DatafileImage::example45());
  second.write(Bytes(10, 0x55));
  c4_FileStrategy s;
  ASSERT_TRUE(s.dataOpen(first.path(), 0));
  // The second open replaces the first owned file, and the size and mapping now reflect only the
  // second file.
  ASSERT_TRUE(s.dataOpen(second.path(), 0));
  EXPECT_EQ(s.fileSize(), 10);
  EXPECT_EQ(mapped(s, 0, 10), Bytes(10, 0x55));
}

}  // namespace
