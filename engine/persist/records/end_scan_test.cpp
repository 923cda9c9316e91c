// Tests of locating a datafile from the end of a file (c4_EndScan::locate):
// plain and appended datafiles, skip records, legacy headers, and files whose
// bytes were made to mislead the scan.

#include "persist/records/end_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/strategy.h"
#include "persist/records/header.h"
#include "testing/datafile_image.h"
#include "testing/image_strategy.h"
#include "testing/persist_probe_strategy.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// What c4_EndScan::locate reported and where it left the strategy.
struct Found {
  int end;
  int base;
  int rootPos;
  int rootLen;
};

bool operator==(const Found& a, const Found& b) {
  return a.end == b.end && a.base == b.base && a.rootPos == b.rootPos &&
         a.rootLen == b.rootLen;
}

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "{end " << f.end << ", base " << f.base << ", root "
             << f.rootPos << "/" << f.rootLen << "}";
}

const Found kNotFound = {-1, 0, -1, -1};

// Runs c4_EndScan::locate from the end of the image, as opening a file does,
// and checks that the scan stayed inside the file.
Found locate(const Bytes& bytes) {
  ImageStrategy s(bytes);
  const int end = c4_EndScan::locate(s, s.fileSize());
  EXPECT_FALSE(s.readBeforeStart());
  return {end, s.baseOffset, s.rootPos, s.rootLen};
}

TEST(EndOfDataTest, EmptyFileHasNoDatafile) {
  ImageStrategy s(Bytes{});
  EXPECT_EQ(c4_EndScan::locate(s, 0), -1);
  EXPECT_EQ(c4_EndScan::locate(s, -1), -1);
  EXPECT_FALSE(s.readBeforeStart());
}

TEST(EndOfDataTest, FindsTheExampleDatafile) {
  EXPECT_EQ(locate(DatafileImage::example45()), (Found{45, 0, 18, 11}));
}

TEST(EndOfDataTest, ByteOrderComesFromTheHeaderMark) {
  for (bool bigEndian : {false, true}) {
    DatafileImage image(DatafileImage::example45());
    ImageStrategy s(
        DatafileImage().put(0, image.bytes()).header(0, 45, bigEndian).bytes());
    ASSERT_EQ(c4_EndScan::locate(s, 45), 45);
    EXPECT_EQ(s.bytesFlipped, bigEndian != c4_Header::dataIsBigEndian(false));
  }
}

TEST(EndOfDataTest, FindsADatafileAppendedToAnotherFile) {
  const Bytes host(1000, 0x7F);
  const Bytes file = Concat(host, DatafileImage::example45());
  EXPECT_EQ(locate(file), (Found{1045, 1000, 18, 11}));

  // Positions are then relative to the datafile's own header.
  ImageStrategy s(file);
  ASSERT_EQ(c4_EndScan::locate(s, s.fileSize()), 1045);
  uint8_t section[11];
  ASSERT_EQ(s.dataRead(s.rootPos, section, 11), 11);
  EXPECT_EQ(section[0], 0x80);
  EXPECT_EQ(section[2], 'v');
}

TEST(EndOfDataTest, NegativeEndOnlyReportsTheEnd) {
  ImageStrategy s(Concat(Bytes(100, 0), DatafileImage::example45()));
  EXPECT_EQ(c4_EndScan::locate(s, -1), 145);
  EXPECT_EQ(s.baseOffset, 0);
  EXPECT_EQ(s.rootPos, -1);
  EXPECT_EQ(s.rootLen, -1);
}

TEST(EndOfDataTest, EndInsideTheFileFindsTheDatafileEndingThere) {
  const Bytes two =
      Concat(DatafileImage::example45(), DatafileImage::example45());
  ImageStrategy s(two);
  EXPECT_EQ(c4_EndScan::locate(s, 45), 45);
  EXPECT_EQ(s.baseOffset, 0);
  ImageStrategy t(two);
  EXPECT_EQ(c4_EndScan::locate(t, 90), 90);
  EXPECT_EQ(t.baseOffset, 45);
  ImageStrategy u(two);
  EXPECT_EQ(c4_EndScan::locate(u, 91), -1);  // beyond the file: a short read
}

TEST(EndOfDataTest, SkipRecordsSendTheScanBack) {
  const Bytes trailer(20, 0x55);
  struct Case {
    uint8_t tag;
    uint8_t size;
  };
  for (const Case& c : {Case{0x90, 0}, Case{0x9F, 7}, Case{0x80, 0}}) {
    // The record at 65 says: the data before me ends 20 bytes earlier.
    Bytes file = Concat(DatafileImage::example45(), trailer);
    file = Concat(file, {c.tag, 0, 0, c.size, 0, 0, 0, 20});
    EXPECT_EQ(locate(file), (Found{45, 0, 18, 11})) << int(c.tag);
  }
  // Two skip records, each passing over the bytes just before it.
  Bytes file = Concat(DatafileImage::example45(), Bytes(8, 0x33));
  file = Concat(file, {0x91, 0, 0, 0, 0, 0, 0, 8});
  file = Concat(file, Bytes(4, 0x33));
  file = Concat(file, {0x92, 0, 0, 0, 0, 0, 0, 4});
  EXPECT_EQ(locate(file), (Found{45, 0, 18, 11}));
}

TEST(EndOfDataTest, FindsLegacyHeadersOnEightByteStepsInTheFirst4096Bytes) {
  struct Case {
    int at;
    bool found;
  };
  const Case kCases[] = {{0, true},     {8, true},  {2048, true}, {4088, true},
                         {4096, false}, {4, false}, {4092, false}};
  for (const Case& c : kCases) {
    const Bytes file =
        DatafileImage(Bytes(5000, 0)).legacyHeader(c.at - 5000, 0x1234).bytes();
    const Found expected = c.found ? Found{5000, c.at, 0x1234, -1} : kNotFound;
    EXPECT_EQ(locate(file), expected) << "legacy header at " << c.at;
  }
}

// An executable without an attached datafile: the scan ends in the legacy
// scan of the file's first 4096 bytes, which must not cost a read per
// 8-byte step, also on a real file, mapped or not.
TEST(EndOfDataTest, HostFileWithoutDatafileCostsAFewReads) {
  Bytes host(2500000, 0x5A);
  ImageStrategy image(host);
  EXPECT_EQ(c4_EndScan::locate(image, image.fileSize()), -1);
  EXPECT_LE(image.reads(), 2);

  host.resize(1000);
  ImageStrategy small(Concat(Concat(host, DatafileImage::example45()), host));
  EXPECT_EQ(c4_EndScan::locate(small, small.fileSize()), -1);
  EXPECT_LE(small.reads(), 2);

  for (bool mapped : {true, false}) {
    ScratchFile file;
    file.write(Bytes(100000, 0x5A));
    PersistProbeStrategy probe(mapped);
    probe.dataOpen(file.path(), c4_OpenMode::kReadOnly);
    EXPECT_EQ(c4_EndScan::locate(probe, probe.fileSize()), -1);
    EXPECT_LE(probe.reads, 2) << mapped;
  }
}

TEST(EndOfDataTest, ScanPastTheFileStartLooksAtTheFilesFirst4096Bytes) {
  // A strategy already placed far into the file (as on a rescan) meets a
  // skip record that leads before the file's start.
  for (bool legacy : {true, false}) {
    DatafileImage image(Bytes(100000, 0));
    if (legacy) image.legacyHeader(-100000 + 16, 40);
    image.put(-8, {0x90, 0, 0, 0, 0x7F, 0, 0, 0});
    ImageStrategy s(image.bytes());
    s.setBase(90000);
    const int end = c4_EndScan::locate(s, 100000);
    EXPECT_FALSE(s.readBeforeStart());
    EXPECT_LE(s.reads(), 520);
    if (legacy) {
      EXPECT_EQ(s.baseOffset, 16);
      EXPECT_EQ(s.rootPos, 40);
      EXPECT_EQ(end, 100000);
    } else {
      EXPECT_EQ(end, -1);
    }
  }
}

TEST(EndOfDataTest, LegacyHeaderFoundAfterARootRecordHasNoRootLength) {
  // The tail looks like end records whose back-pointer leads nowhere; the
  // legacy scan then finds the real header, which has no structure length.
  DatafileImage image;
  image.legacyHeader(0, 64).put(4184, {0x80, 0, 0, 0, 0, 0, 0, 100});
  image.root(4192, 11, 100);
  EXPECT_EQ(locate(image.bytes()), (Found{4200, 0, 64, -1}));
}

TEST(EndOfDataTest, RootRecordMustFollowABackPointer) {
  Bytes file = DatafileImage::example45();
  file[29] = 0x81;  // the back-pointer is no longer one
  EXPECT_EQ(locate(file), kNotFound);
}

TEST(EndOfDataTest, ScanReadingPastTheFileGivesNothing) {
  // The back-pointer leads to a header position before the file's start:
  // the scan falls back to the legacy scan, which runs off a short file.
  EXPECT_EQ(locate(DatafileImage()
                       .backPointer(0)
                       .put(0, {0x80, 0, 0, 0, 0, 0, 0, 100})
                       .root(8, 1, 1)
                       .bytes()),
            kNotFound);
}

// Tail records that must not make the scan loop, read outside the file or
// report an end outside it.
TEST(EndOfDataTest, HostileTailsEndTheScanWithinBoundedReads) {
  const Bytes kTails[] = {
      {0x90, 0, 0, 0, 0, 0, 0, 0},              // skip onto itself
      {0x90, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0},  // skip forward
      {0x90, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF},  // skip far before the file
      {0x80, 0, 0, 0, 0x80, 0, 0, 0},           // most negative offset
      {0x80, 0, 0, 0, 0, 0, 0, 1},              // back-pointer onto itself + 1
      {0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF},  // huge root
  };
  for (const Bytes& tail : kTails) {
    for (const Bytes& before : {Bytes{}, Bytes(100, 0x80), Bytes(5000, 0x80),
                                DatafileImage::example45()}) {
      ImageStrategy s(Concat(before, tail));
      const int end = c4_EndScan::locate(s, s.fileSize());
      EXPECT_FALSE(s.readBeforeStart());
      EXPECT_TRUE(end == -1 || (end >= 0 && end <= s.fileSize()));
      EXPECT_LT(s.reads(), 1200) << ::testing::PrintToString(tail);
    }
  }
}

TEST(EndOfDataTest, ManySmallSkipsTerminate) {
  // A file of 0x9F records each skipping one byte back: the scan walks the
  // whole file once, then gives up in the legacy scan.
  Bytes file;
  for (int i = 0; i < 4096; ++i) {
    file.insert(file.end(), {0x9F, 0, 0, 0, 0, 0, 0, 1});
  }
  ImageStrategy s(file);
  EXPECT_EQ(c4_EndScan::locate(s, s.fileSize()), -1);
  EXPECT_FALSE(s.readBeforeStart());
}

TEST(EndOfDataTest, MutatedDatafilesNeverLeadOutsideTheFile) {
  // Every byte of a two-generation datafile appended to a host, set to
  // values that matter to the scan.
  const Bytes original = Concat(Bytes(40, 0x4A), [] {
    DatafileImage image(Bytes{});
    image.put(0, DatafileImage::example45()).extension(45, 45);
    image.put(53, {6, 0, 0, 0, 0, 0}).put(59, {0x80, 0x81, 0x86, 0xB5});
    image.put(63, {0x80, 0x86, 'v', '[', 'a', ':', 'I', ']', 0x81, 0x84, 0xBB});
    return image.backPointer(74).root(82, 11, 63).header(0, 90).bytes();
  }());
  const uint8_t kValues[] = {0x00, 0x08, 0x0A, 0x1A, 0x4A,
                             0x4C, 0x7F, 0x80, 0x90, 0xFF};
  for (size_t i = 0; i < original.size(); ++i) {
    for (uint8_t v : kValues) {
      Bytes file = original;
      file[i] = v;
      ImageStrategy s(file);
      const int end = c4_EndScan::locate(s, s.fileSize());
      ASSERT_FALSE(s.readBeforeStart()) << i << "=" << int(v);
      ASSERT_TRUE(end == -1 || (end > s.baseOffset && end <= s.fileSize()))
          << i << "=" << int(v) << " end " << end;
      if (end != -1) {
        ASSERT_GE(s.baseOffset, 0);
        ASSERT_LT(s.baseOffset, s.fileSize());
      }
    }
  }
}

}  // namespace
