// Tests of the stream on a stdio file.

#include "persist/io/file_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "testing/scratch_file.h"

namespace {

TEST(FileStreamTest, WritesThenReadsBack) {
  ScratchFile scratch;
  {
    c4_FileStream out(std::fopen(scratch.path(), "wb"), true);
    EXPECT_TRUE(out.write("hello", 5));
    // A zero-length write succeeds because fwrite returns 0, which equals len.
    EXPECT_TRUE(out.write("", 0));
  }
  c4_FileStream in(std::fopen(scratch.path(), "rb"), true);
  char buf[8] = {};
  EXPECT_EQ(in.read(buf, 8), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  // At end of file fread delivers nothing, so the stream reports 0.
  EXPECT_EQ(in.read(buf, 8), 0);
  EXPECT_EQ(in.read(buf, -1), 0);
}

TEST(FileStreamTest, WriteToAReadOnlyFileFails) {
  ScratchFile scratch;
  c4_FileStream in(std::fopen(scratch.path(), "rb"), true);
  EXPECT_FALSE(in.write("x", 1));
}

TEST(FileStreamTest, UnownedFileStaysOpen) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // Unowned: the destructor leaves the file open, so the test can rewind it, read back the
    // written byte and close it itself.
    c4_FileStream s(file, false);
    EXPECT_TRUE(s.write("ab", 2));
  }
  EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(file), 'a');
  std::fclose(file);
}

TEST(FileStreamTest, NoFileDeliversNothing) {
  // Owned but null: the destructor's null check skips fclose, and both transfers return early.
  c4_FileStream s(nullptr, true);
  char buf[2];
  EXPECT_EQ(s.read(buf, 2), 0);
  EXPECT_FALSE(s.write("a", 1));
}

}  // namespace
