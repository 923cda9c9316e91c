// Tests of opening, loading, rollback and commit of storages on files:
// datafiles in the other byte order and in the legacy layout, damaged
// datafiles, failed writes and flushes, the limits of the format, the
// cost of opening and of small commits (counted, not timed), and the
// automatic commit.

#include "persist/persist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/varint.h"
#include "core/view_handle.h"
#include "persist/records/end_record.h"
#include "persist/storage_root.h"
#include "testing/datafile_image.h"
#include "testing/persist_dump.h"
#include "testing/persist_probe_strategy.h"
#include "testing/persist_sample.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Encodes value into a buffer big enough for any encoding and keeps only as many bytes as encode
// reports. The result can then be spliced into hand-built structure sections with join.
Bytes varint(int32_t value) {
  uint8_t out[c4_Varint::kMaxBytes];
  return Bytes(out, out + c4_Varint::encode(value, out));
}

// Takes the characters without the terminating NUL. Where a stored string needs its zero bytes, as
// "hi" in the legacy file, they are written out explicitly.
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Concatenates the parts in the order given, so the byte order of an image follows the order of
// the braces.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A storage on a probe strategy that it owns.
struct Probed {
  // The probe opens the file before the storage root is built on it, so every read the root makes
  // while opening passes through the probe and is counted. mapped goes to the probe unchanged; the
  // opening-cost test passes false.
  Probed(const char* path, c4_OpenMode mode, bool mapped = true)
      : probe(new PersistProbeStrategy(mapped)) {
    probe->dataOpen(path, mode);
    db.reset(new c4_StorageRoot(probe, true, mode));
  }
  // Kept next to db so a test can read the probe's counters and events, and set its failure
  // triggers, while the storage is in use.
  PersistProbeStrategy* probe;
  std::unique_ptr<c4_StorageRoot> db;
};

// --- Other byte order ---

// v[a:I,l:L,d:D] with rows (1000, 2^40, 1.5) and (-70000, -2, -2.25),
// written by hand with big-endian columns and the mark "LJ".
Bytes bigEndianDatafile() {
  // Each column holds its two values most significant byte first. 00 00 03 E8 is 1000 and FF FE EE
  // 90 is -70000; the l and d columns likewise hold 2^40, -2, 1.5 and -2.25.
  const Bytes a = {0, 0, 0x03, 0xE8, 0xFF, 0xFE, 0xEE, 0x90};
  const Bytes l = {0,    0,    1,    0,    0,    0,    0,    0,
                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
  const Bytes d = {0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 0xC0, 0x02, 0, 0, 0, 0, 0, 0};
  const Bytes subview = {0x80, 0x82, 0x88, 0x88, 0x90, 0x90, 0x90, 0xA0};
  const Bytes structure =
      join({{0x80, 0x8E}, text("v[a:I,l:L,d:D]"), {0x81, 0x88, 0xB0}});
  // The header at 0 gives length 91. The columns lie at 8, 16 and 32, the subview at 48 and the
  // 19-byte structure section from 56 up to 75. The back-pointer (offset 75) and then the root
  // record (size 19, position 56) end the file at 75 + 16 = 91.
  DatafileImage image;
  image.header(0, 91, true).put(8, a).put(16, l).put(32, d).put(48, subview);
  image.put(56, structure).backPointer(75).root(83, 19, 56);
  return image.bytes();
}

// Builds the same rows in an in-memory storage and dumps them, so the expectation does not depend
// on any byte order. first is the value of a in row 0: 1000 before the commit below and 1001 after
// it.
std::string bigEndianContent(int32_t first) {
  c4_StorageRoot memory;
  c4_ViewHandle v = memory.getAs("v[a:I,l:L,d:D]");
  v.setRowCount(2);
  const c4_IntProp a("a");
  const c4_Prop l('L', "l"), d('D', "d");
  v.cell(0, a).setInt(first);
  v.cell(1, a).setInt(-70000);
  v.cell(0, l).setLong(int64_t(1) << 40);
  v.cell(1, l).setLong(-2);
  v.cell(0, d).setDouble(1.5);
  v.cell(1, d).setDouble(-2.25);
  return DumpStorage(memory);
}

bool contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(),
                     needle.end()) != haystack.end();
}

TEST(PersistTest, OtherByteOrderIsReadAndCommittedInItsOwnOrder) {
  ScratchFile file;
  file.write(bigEndianDatafile());
  EXPECT_EQ(DumpFile(file.path()), bigEndianContent(1000));
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    db.view("v").cell(0, c4_IntProp("a")).setInt(1001);
    ASSERT_TRUE(db.commit());
  }
  const Bytes bytes = file.read();
  // The mark stays "LJ" and the a column appears as 00 00 03 E9 followed by the unchanged -70000.
  // So the commit wrote the new value in the file's big-endian order rather than the host's.
  EXPECT_EQ(bytes[0], 'L');
  EXPECT_EQ(bytes[1], 'J');
  EXPECT_TRUE(contains(bytes, {0, 0, 0x03, 0xE9, 0xFF, 0xFE, 0xEE, 0x90}));
  EXPECT_EQ(DumpFile(file.path()), bigEndianContent(1001));
}

// --- Legacy layout ---

// v[a:I,s:S,b:B,m:M,w[x:I]] with rows (5, "hi", "x", "abc", [9]) and
// (6, "", "yz", "", []), in the legacy layout: no end records, the
// structure stream at 27.
Bytes legacyDatafile() {
  const Bytes stream = join({{0x80, 0x99},
                             text("v[a:I,s:S,b:B,m:M,w[x:I]]"),
                             {0x82,                       // v: 2 rows
                              0x82, 0x88,                 // a
                              0x84, 0x8A,                 // s
                              0x83, 0x8E, 0x82, 0x91,     // b
                              0x82, 0x93, 0x82, 0x95,     // m
                              0x81, 0x81, 0x97, 0x80}});  // w
  // The data sections are packed from 8 up to 27 without a gap, and the structure stream starts at
  // 27, the position the legacy header names. No space in the file is free, which the freeSpace
  // check below relies on.
  DatafileImage image;
  image.legacyHeader(0, 27).put(8, {5, 6}).put(10, {'h', 'i', 0, 0});
  image.put(14, text("xyz")).put(17, {1, 2});
  image.put(19, {3, 0}).put(21, {24, 0}).put(23, {9}).put(24, text("abc"));
  image.put(27, stream);
  return image.bytes();
}

// withZ: as after the commit below, which adds z[x:I] with one row.
std::string legacyContent(bool withZ) {
  c4_StorageRoot memory;
  c4_ViewHandle v = memory.getAs("v[a:I,s:S,b:B,m:B,w[x:I]]");
  v.setRowCount(2);
  const c4_IntProp a("a"), x("x");
  const c4_StringProp s("s");
  const c4_BytesProp b("b"), m("m");
  v.cell(0, a).setInt(5);
  v.cell(1, a).setInt(6);
  v.cell(0, s).setText("hi");
  v.cell(0, b).setBytes(c4_ByteBuf("x", 1));
  v.cell(1, b).setBytes(c4_ByteBuf("yz", 2));
  v.cell(0, m).setBytes(c4_ByteBuf("abc", 3));
  c4_ViewHandle w = v.cell(0, c4_ViewProp("w")).asView();
  w.setRowCount(1);
  w.cell(0, x).setInt(9);
  if (withZ) memory.getAs("z[x:I]").setRowCount(1);
  return DumpStorage(memory);
}

TEST(PersistTest, LegacyDatafileIsReadCommittedAndThenReadAsCurrent) {
  // Both writable modes must read the legacy layout, and after one commit leave a file that later
  // opens as a current datafile.
  for (c4_OpenMode mode : {c4_OpenMode::kReadWrite, c4_OpenMode::kExtend}) {
    ScratchFile file;
    const Bytes legacy = legacyDatafile();
    file.write(legacy);
    EXPECT_EQ(DumpFile(file.path()), legacyContent(false))
        << static_cast<int>(mode);
    {
      c4_StorageRoot db(file.path(), mode);
      EXPECT_EQ(db.freeSpace(),
                mode == c4_OpenMode::kReadWrite ? 0 : -1);  // all of it in use
      // Writing 5, the value a already holds, leaves v as it was. The reopened dump therefore
      // differs from the legacy content only by z.
      db.view("v").cell(0, c4_IntProp("a")).setInt(5);
      db.getAs("z[x:I]").setRowCount(1);  // something to commit
      ASSERT_TRUE(db.commit()) << static_cast<int>(mode);
    }
    const Bytes bytes = file.read();
    // Only appended to; in the normal mode the header is rewritten.
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + int(legacy.size())),
              Bytes(legacy.begin() + 8, legacy.end()));
    // Byte 3 of the header separates the modes: kReadWrite rewrote the header and leaves 0x00
    // there, while kExtend keeps the legacy header's 0x80.
    EXPECT_EQ(bytes[3], mode == c4_OpenMode::kReadWrite ? 0x00 : 0x80)
        << static_cast<int>(mode);
    ASSERT_GT(bytes.size(), legacy.size());
    c4_StorageRoot reopened(file.path(), c4_OpenMode::kReadOnly);
    // A legacy scan leaves rootLen at -1, so a positive length shows the reopened file was found
    // through its end records.
    EXPECT_GT(reopened.strategy()->rootLen, 0) << "read as current";
    EXPECT_EQ(DumpStorage(reopened), legacyContent(true))
        << static_cast<int>(mode);
  }
}

// --- Damaged datafiles ---

TEST(PersistTest, DamagedStructureOpensEmptyAndCommitsOnlyAppend) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Bytes example = DatafileImage::example45();
  // Each case changes one thing in the 45-byte example, whose structure section is 11 bytes at 18
  // and whose end records lie at 29 and 37. Size 12 runs the section to 30, over the back-pointer;
  // position 2 falls inside the 8-byte header; the bytes at 19 and 26 overwrite parts of the
  // section itself.
  const Case kCases[] = {
      {"structure beyond the end records",
       DatafileImage().put(0, example).root(37, 12, 18).bytes()},
      {"structure in the header",
       DatafileImage().put(0, example).root(37, 11, 2).bytes()},
      {"description longer than the section",
       DatafileImage().put(0, example).put(19, {0xFF}).bytes()},
      {"root with two rows",
       DatafileImage().put(0, example).put(26, {0x82}).bytes()},
  };
  for (const Case& c : kCases) {
    ScratchFile file;
    file.write(c.bytes);
    {
      c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
      // Every damage still lets the file open, with nothing loaded, so v has no rows.
      EXPECT_EQ(db.view("v").rowCount(), 0) << c.name;
      db.getAs("w[x:I]").setRowCount(2);
      EXPECT_TRUE(db.commit()) << c.name;
    }
    const Bytes bytes = file.read();
    ASSERT_GT(bytes.size(), c.bytes.size()) << c.name;
    // Bytes 8 to 45 are unchanged after the commit, so it only appended. The header, bytes 0 to 8,
    // is left out of the comparison.
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 45),
              Bytes(c.bytes.begin() + 8, c.bytes.end()))
        << c.name;
    c4_StorageRoot reopened(file.path(), c4_OpenMode::kReadOnly);
    // Two rows of default 0 show that the reopened file is read through the appended end records,
    // not the damaged ones.
    EXPECT_EQ(DumpView(reopened.view("w")), "[x:I]{0}{0}") << c.name;
  }
}

// --- Failed writes and flushes ---

// What a commit did without failures.
struct CommitRun {
  // Taken from the probe after a clean commit. writes plus flushes is the number of failure points
  // the test below tries.
  int writes;
  int flushes;
  int rootWrite;  // number of the write of the root record (from 1)
};

// The root record is the write fenced by flushes on both sides.
int rootWriteOf(const std::vector<PersistProbeStrategy::Event>& events) {
  // Counts writes from 1 and returns the number of the first 8-byte write with a flush event
  // directly before and after it, or 0 if there is none. For events W W F W(8) F it returns 3.
  int write = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != 'W') continue;
    ++write;
    if (i > 0 && i + 1 < events.size() && events[i - 1].kind == 'F' &&
        events[i + 1].kind == 'F' && events[i].len == 8) {
      return write;
    }
  }
  return 0;
}

class PersistFailureTest : public ::testing::TestWithParam<c4_OpenMode> {
 protected:
  // These parameters go unchanged to FillSample and ChangeSample, so prepare and the test work on
  // the same data.
  const PersistSample kSample = {30, 10, 20000};

  // The file after filling and the given number of committed steps.
  Bytes prepare(c4_OpenMode mode, int steps) {
    // Each call builds the datafile in its own scratch file and returns its bytes, so every run
    // can restart from an identical copy.
    ScratchFile file;
    {
      c4_StorageRoot db(file.path(), mode);
      FillSample(db, kSample);
      EXPECT_TRUE(db.commit());
      for (int step = 1; step <= steps; ++step) {
        ChangeSample(db, kSample, step);
        EXPECT_TRUE(db.commit());
      }
    }
    return file.read();
  }
};

TEST_P(PersistFailureTest, FailedCommitKeepsTheOldGenerationAndCanBeRetried) {
  const c4_OpenMode mode = GetParam();
  for (int steps : {0, 1}) {  // the first and the second change
    const Bytes before = prepare(mode, steps);
    ScratchFile file;
    file.write(before);
    const std::string old = DumpFile(file.path());
    // full holds the writes, flushes and root write number of a commit with no failures; expected
    // holds the dump of the file it leaves.
    CommitRun full;
    std::string expected;
    {
      Probed run(file.path(), mode);
      ChangeSample(*run.db, kSample, steps + 1);
      ASSERT_TRUE(run.db->commit());
      full = {run.probe->writes, run.probe->flushes,
              rootWriteOf(run.probe->events)};
      ASSERT_GT(full.rootWrite, 0);
      expected = DumpFile(file.path());
    }
    // Writes failing from the k-th on, then flushes failing one by one.
    for (int k = 0; k < full.writes + full.flushes; ++k) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) +
                   ", steps " + std::to_string(steps) + ", k " +
                   std::to_string(k));
      file.write(before);
      Probed run(file.path(), mode);
      ChangeSample(*run.db, kSample, steps + 1);
      // For k below the write count, writes fail from the k-th on. Beyond it, only flush number k
      // - writes + 1 fails: with 5 writes and 3 flushes, k = 5, 6 and 7 fail flushes 1, 2 and 3.
      if (k < full.writes) {
        run.probe->failAfterWrites = k;
      } else {
        run.probe->failFlush = k - full.writes + 1;
      }
      const bool ok = run.db->commit();
      const std::string now = DumpFile(file.path());
      EXPECT_FALSE(ok);
      // Below the root write's number the test requires the old generation untouched. From that
      // write on, and for every flush failure, either the old or the new generation is accepted,
      // since the root record may already be on disk.
      if (k < full.rootWrite) {
        EXPECT_EQ(now, old);
      } else {
        EXPECT_TRUE(now == old || now == expected);
      }
      // The same session commits the same changes once the disk works.
      run.probe->failAfterWrites = -1;
      run.probe->failFlush = -1;
      EXPECT_TRUE(run.db->commit());
      // The retried commit must leave both the file and the session's own data equal to the clean
      // run's result.
      EXPECT_EQ(DumpFile(file.path()), expected);
      EXPECT_EQ(DumpStorage(*run.db), expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PersistFailureTest,
                         ::testing::Values(c4_OpenMode::kReadWrite,
                                           c4_OpenMode::kExtend));

// --- Limits ---

TEST(PersistTest, StructureOfSixteenMebibytesFailsWithoutWriting) {
  ScratchFile file;
  file.write(DatafileImage::example45());
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  // A name of 1 << 24 = 16777216 characters is, on its own, longer than kMaxSize (0xFFFFFF =
  // 16777215), the largest size the root record's 24-bit field holds. So no root record could name
  // this structure.
  const std::string name(1 << 24, 'n');
  db.setStructure(("v[a:I],w[" + name + ":I]").c_str());
  EXPECT_FALSE(db.commit());
  // The failed commit must leave the 45 bytes exactly as they were, without even appending.
  EXPECT_EQ(file.read(), DatafileImage::example45());
  db.setStructure("v[a:I]");  // the structure fits again
  db.view("v").cell(0, c4_IntProp("a")).setInt(8);
  EXPECT_TRUE(db.commit());
  EXPECT_EQ(DumpFile(file.path()), "v[a:I]=[v:V]{[a:I]{8}}");
}

TEST(PersistTest, DatafilePassingTwoGibibytesFailsWithoutWriting) {
  ScratchFile file;
  // Room for less than the smallest datafile.
  const off_t size = INT_MAX - 20;
  // truncate grows the empty scratch file to INT_MAX - 20 bytes of zeros. The smallest datafile,
  // an 8-byte header and 16 bytes of end records, is 24 bytes, so appending one would pass INT_MAX
  // by 4.
  ASSERT_EQ(truncate(file.path(), size), 0);
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    db.getAs("v[a:I]").setRowCount(10);
    EXPECT_FALSE(db.commit());
  }
  FILE* f = std::fopen(file.path(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseeko(f, 0, SEEK_END), 0);
  // The unchanged size and the 20 zero bytes at the tail show that the failed commit wrote
  // nothing, not even part of a datafile.
  EXPECT_EQ(ftello(f), size);
  uint8_t tail[20];
  ASSERT_EQ(fseeko(f, size - 20, SEEK_SET), 0);
  ASSERT_EQ(std::fread(tail, 1, 20, f), 20u);
  EXPECT_TRUE(std::all_of(tail, tail + 20, [](uint8_t b) { return b == 0; }));
  std::fclose(f);
}

// --- Cost of opening and of small commits ---

// Writes bytes at pos of the file, which grows sparsely.
void writeAt(const char* path, int64_t pos, const Bytes& bytes) {
  // "r+b" requires the file to exist and keeps its contents. Seeking past the end and writing
  // leaves a hole that reads as zeros.
  FILE* f = std::fopen(path, "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseeko(f, off_t(pos), SEEK_SET), 0);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

TEST(PersistTest, OpeningReadsOnlyTheTailAndTheStructure) {
  // v[a:I] with one row whose column lies 1 GiB into the datafile.
  ScratchFile file;
  const int32_t column = 1 << 30;
  const Bytes subview = join({{0x80, 0x81, 0x86}, varint(column)});
  // The column's 6 bytes, holding the value 9, lie at 2^30 = 1073741824, so the subview starts 6
  // bytes later and the structure right after it. Apart from the header, everything below 2^30 is
  // a hole.
  const int32_t subviewPos = column + 6;
  const Bytes structure = join({{0x80, 0x86},
                                text("v[a:I]"),
                                {0x81},
                                varint(int32_t(subview.size())),
                                varint(subviewPos)});
  const int32_t structurePos = subviewPos + int32_t(subview.size());
  const int32_t end = structurePos + int32_t(structure.size());
  // The header's length, end + 16, includes the two end records at end and end + 8. The
  // back-pointer's offset, end, is its distance from the header at 0.
  writeAt(file.path(), 0,
          DatafileImage().header(0, uint32_t(end + 16)).bytes());
  writeAt(file.path(), column, {9, 0, 0, 0, 0, 0});
  writeAt(file.path(), subviewPos, subview);
  writeAt(file.path(), structurePos, structure);
  const c4_EndRecord back = c4_EndRecord::backPointer(end);
  const c4_EndRecord root =
      c4_EndRecord::root(int32_t(structure.size()), structurePos);
  writeAt(file.path(), end, Bytes(back.bytes(), back.bytes() + 8));
  writeAt(file.path(), end + 8, Bytes(root.bytes(), root.bytes() + 8));

  Probed opened(file.path(), c4_OpenMode::kReadOnly, false);
  // The root record, the back-pointer, the header, the structure section.
  EXPECT_EQ(opened.probe->reads, 4);
  // Three 8-byte records plus the structure section give 24 + its size; neither the gigabyte of
  // hole nor the column is read while opening.
  EXPECT_EQ(opened.probe->bytesRead, 24 + int64_t(structure.size()));
  EXPECT_EQ(opened.db->view("v").cell(0, c4_IntProp("a")).asInt(), 9);
  // Fetching the cell may add at most 16 more bytes read in all.
  EXPECT_LE(opened.probe->bytesRead, 24 + int64_t(structure.size()) + 16);
}

TEST(PersistTest, ChangingOneCellWritesOnlyItsColumnAndTheStructure) {
  ScratchFile file;
  const int kRows = 20000;
  const c4_IntProp number("number");
  const c4_StringProp label("label");
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    c4_ViewHandle big = db.getAs("big[number:I,label:S]");
    c4_RowValue row;
    for (int r = 0; r < kRows; ++r) {
      // The same row value is refilled and appended on each pass.
      row.cell(number).setInt(r);
      row.cell(label).setText(("label " + std::to_string(r)).c_str());
      big.append(row);
    }
    db.getAs("other[x:I]").setRowCount(3);
    ASSERT_TRUE(db.commit());
  }
  Probed run(file.path(), c4_OpenMode::kReadWrite);
  run.db->view("big").cell(123, number).setInt(-5);
  ASSERT_TRUE(run.db->commit());
  // The number column (16 bits a row), the subview column of big, the
  // structure section, the end records and the header.
  EXPECT_LT(run.probe->bytesWritten, 2 * kRows + 200);
  // 20000 rows at 2 bytes give 40000 bytes, the least that rewriting the number column takes. The
  // bound of 200 bytes more leaves no room for the label column or for other.
  EXPECT_GE(run.probe->bytesWritten, 2 * kRows);
  EXPECT_EQ(run.db->view("big").cell(123, number).asInt(), -5);
}

TEST(PersistTest, CommittingManyRowsWritesEachByteOnce) {
  ScratchFile file;
  const int kRows = 100000;
  const c4_IntProp i("i");
  const c4_StringProp s("s");
  const c4_Prop d('D', "d");
  Probed run(file.path(), c4_OpenMode::kReadWrite);
  c4_ViewHandle rows = run.db->getAs("rows[i:I,s:S,d:D]");
  c4_RowValue row;
  for (int r = 0; r < kRows; ++r) {
    row.cell(i).setInt(r);
    row.cell(s).setText("some text");
    row.cell(d).setDouble(r * 0.5);
    rows.append(row);
  }
  ASSERT_TRUE(run.db->commit());
  const int64_t size = int64_t(file.read().size());
  // Each byte of the resulting file is written at least once, so the total is at least its size.
  // The 16-byte margin is all that may be written twice.
  EXPECT_LE(run.probe->bytesWritten, size + 16);
  EXPECT_GE(run.probe->bytesWritten, size);
}

// --- Rollback, automatic commit, files ---

TEST(PersistTest, RollbackRestoresTheLastCommit) {
  ScratchFile file;
  file.write(DatafileImage::example45());
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  c4_ViewHandle v = db.view("v");
  v.cell(0, c4_IntProp("a")).setInt(77);
  db.getAs("w[x:I]");
  // The rollback drops both the change to a and the new view w, and reports success.
  EXPECT_TRUE(db.rollback());
  EXPECT_EQ(DumpStorage(db), "v[a:I]=[v:V]{[a:I]{5}}");
  // The view taken before belongs to the old root: no stored columns.
  EXPECT_EQ(v.propertyCount(), 0);
  // Nothing differs from the file any more, so the commit leaves all 45 bytes as they were.
  EXPECT_TRUE(db.commit());
  EXPECT_EQ(file.read(), DatafileImage::example45());
}

TEST(PersistTest, AutomaticCommitRunsWhenTheStorageIsClosed) {
  ScratchFile file;
  file.write(DatafileImage::example45());
  // false runs first, so the file still holds 5 when the automatic pass begins.
  for (bool automatic : {false, true}) {
    {
      c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
      // autoCommit returns false on a freshly opened storage whichever value is passed, so both
      // passes check the same result.
      EXPECT_FALSE(db.autoCommit(automatic));
      db.view("v").cell(0, c4_IntProp("a")).setInt(automatic ? 7 : 6);
    }
    // Only the automatic pass keeps its change when the storage goes out of scope; the 6 written
    // in the first pass is lost.
    EXPECT_EQ(DumpFile(file.path()),
              automatic ? "v[a:I]=[v:V]{[a:I]{7}}" : "v[a:I]=[v:V]{[a:I]{5}}");
  }
}

TEST(PersistTest, MissingFileIsCreatedExceptInReadOnlyMode) {
  ScratchFile file;
  file.remove();
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadOnly);
    // In kReadOnly a missing file gives an invalid strategy. Changes are still made in memory, but
    // neither commit nor rollback succeeds, and no file is created.
    EXPECT_FALSE(db.strategy()->isValid());
    db.getAs("v[a:I]").setRowCount(1);
    EXPECT_FALSE(db.commit());
    EXPECT_FALSE(db.rollback());
  }
  EXPECT_EQ(access(file.path(), F_OK), -1);
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    EXPECT_TRUE(db.strategy()->isValid());
    db.getAs("v[a:I]").setRowCount(1);
    EXPECT_TRUE(db.commit());
  }
  // setRowCount(1) adds one row with a at its default 0.
  EXPECT_EQ(DumpFile(file.path()), "v[a:I]=[v:V]{[a:I]{0}}");
}

TEST(PersistTest, UnknownModeIsReadOnly) {
  ScratchFile file;
  file.write(DatafileImage::example45());
  // The value 3 is cast to c4_OpenMode. The storage loads the file but refuses to commit, so it
  // behaves as read-only and the bytes stay unchanged.
  c4_StorageRoot db(file.path(), static_cast<c4_OpenMode>(3));
  EXPECT_EQ(DumpStorage(db), "v[a:I]=[v:V]{[a:I]{5}}");
  db.view("v").cell(0, c4_IntProp("a")).setInt(6);
  EXPECT_FALSE(db.commit());
  EXPECT_EQ(file.read(), DatafileImage::example45());
}

TEST(PersistTest, InMemoryStorageCannotCommit) {
  c4_StorageRoot memory;
  // Without a file, neither commit nor rollback succeeds, and freeSpace reports -1.
  memory.getAs("v[a:I]").setRowCount(1);
  EXPECT_FALSE(memory.commit());
  EXPECT_FALSE(memory.rollback());
  EXPECT_EQ(memory.freeSpace(), -1);
}

}  // namespace
