// Tests of reopening a datafile after a commit that stopped part-way: for
// every prefix of a commit's writes, the scan from the end of the file must
// find the previous generation complete, or the new one once its root
// record is written. The writes are those of the commit algorithm, in its
// order, laid out by hand.

#include "persist/records/interrupted_commit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strategy.h"
#include "persist/records/end_record.h"
#include "persist/records/end_scan.h"
#include "testing/datafile_image.h"
#include "testing/image_strategy.h"

namespace {

typedef std::vector<uint8_t> Bytes;

struct Write {
  int pos;  // relative to the datafile's header
  Bytes bytes;
};

// What reopening must find: the datafile's end and its structure section,
// relative to its header, and where that header lies in the file.
struct Generation {
  int end;
  int rootPos;
  int rootLen;
};

struct Scenario {
  std::string name;
  Bytes host;    // bytes of the file before the datafile
  Bytes before;  // the datafile before the commit
  std::vector<Write> writes;
  size_t switchAt;  // writes after which the new generation is current
  Generation previous;
  Generation next;
};

Bytes rec(const c4_EndRecord& r) { return Bytes(r.bytes(), r.bytes() + 8); }
Bytes backPointer(int pos) { return rec(c4_EndRecord::backPointer(pos)); }
Bytes rootRecord(int size, int pos) {
  return rec(c4_EndRecord::root(size, pos));
}
Bytes header(uint32_t len) { return DatafileImage().header(0, len).bytes(); }
Bytes extension(uint32_t len) {
  return DatafileImage().extension(0, len).bytes();
}

// The structure section of v[a:I] whose subview column lies at pos (< 128).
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

Bytes apply(const Bytes& host, const Bytes& before,
            const std::vector<Write>& writes, size_t count) {
  DatafileImage image(host);
  image.put(0, before);
  for (size_t i = 0; i < count; ++i) image.put(writes[i].pos, writes[i].bytes);
  return image.bytes();
}

// The second commit of the example in the normal mode: a = 6 grows the
// 45-byte file to 90 bytes.
std::vector<Write> growTo90() {
  return {
      {74, backPointer(74)},  // the new end, then a flush
      {45, extension(45)},    // at the old end: 74 - 45 + 16
      {74, backPointer(74)},
      {53, columnOfA(6)},
      {59, subviewAt(53)},
      {63, structureAt(59)},
      {82, rootRecord(11, 63)},  // the new generation is
                                 // current
      {0, header(90)},
  };
}

const Generation kFirst = {45, 18, 11};
const Generation kSecond = {90, 63, 11};

// The example after its second commit in the extend mode: the header
// still holds the first generation's length.
Bytes secondGenerationExtended() {
  const std::vector<Write> w = growTo90();
  return apply({}, DatafileImage::example45(), w, 7);
}

// The third commit in the extend mode: a = 7 appended after 90.
std::vector<Write> growTo135() {
  return {
      {119, backPointer(119)},    {90, extension(45)},  {119, backPointer(119)},
      {98, columnOfA(7)},         {104, subviewAt(98)}, {108, structureAt(104)},
      {127, rootRecord(11, 108)},
  };
}

// A commit in the normal mode on the 135-byte extend-mode file: it puts a
// column into the free bytes at 45 (the old extension header) and grows
// the file with a large column and a structure section.
std::vector<Write> growOverReusedSpace(int bigColumn) {
  const int structure = 143 + bigColumn;
  const int end = structure + 11;
  return {
      {end, backPointer(end)},
      {135, extension(uint32_t(end + 16 - 135))},
      {end, backPointer(end)},
      {45, Bytes(8, 0x11)},
      {143, Bytes(size_t(bigColumn), 0x80)},
      {structure, Bytes(11, 0x22)},
      {end + 8, rootRecord(11, structure)},
      {0, header(uint32_t(end + 16))},
  };
}

// A legacy datafile of 40 bytes, then one commit in the extend mode, which
// left the legacy header in place.
Bytes legacyThenExtended() {
  DatafileImage image;
  image.legacyHeader(0, 8).put(8, Bytes(32, 0x81));
  image.extension(40, 35).put(48, Bytes(11, 0x22));
  return image.backPointer(59).root(67, 11, 48).bytes();
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> all;
  all.push_back({"normal mode, growing",
                 {},
                 DatafileImage::example45(),
                 growTo90(),
                 7,
                 kFirst,
                 kSecond});
  all.push_back({"normal mode, growing, appended to a host", Bytes(1000, 0x80),
                 DatafileImage::example45(), growTo90(), 7, kFirst, kSecond});
  all.push_back({"extend mode, header holds the first length",
                 {},
                 secondGenerationExtended(),
                 growTo135(),
                 7,
                 kSecond,
                 {135, 108, 11}});
  {
    // The normal mode in place: columns into free space, then the root.
    Bytes before = apply({}, DatafileImage::example45(), growTo90(), 8);
    all.push_back({"normal mode, in place",
                   {},
                   before,
                   {{8, columnOfA(7)},
                    {14, subviewAt(8)},
                    {18, structureAt(14)},
                    {82, rootRecord(11, 18)},
                    {0, header(90)}},
                   4,
                   kSecond,
                   {90, 18, 11}});
  }
  {
    Bytes before = apply({}, secondGenerationExtended(), growTo135(), 7);
    all.push_back({"normal mode after extend mode, chain reused",
                   {},
                   before,
                   growOverReusedSpace(16),
                   7,
                   {135, 108, 11},
                   {186, 159, 11}});
    all.push_back({"normal mode after extend mode, large new region",
                   {},
                   before,
                   growOverReusedSpace(150000),
                   7,
                   {135, 108, 11},
                   {150170, 150143, 11}});
  }
  {
    const int end = 75 + 40;
    all.push_back({"legacy header kept by the extend mode",
                   {},
                   legacyThenExtended(),
                   {{end, backPointer(end)},
                    {75, extension(uint32_t(end + 16 - 75))},
                    {end, backPointer(end)},
                    {83, Bytes(21, 0x33)},
                    {104, Bytes(11, 0x22)},
                    {end + 8, rootRecord(11, 104)}},
                   6,
                   {75, 48, 11},
                   {131, 104, 11}});
  }
  {
    // A commit that stopped after its first write, reopened and committed
    // again: the second attempt (which keeps the debris) stops as well.
    all.push_back({"second interrupted attempt",
                   {},
                   DatafileImage::example45(),
                   {{74, backPointer(74)},
                    {45, extension(45)},
                    {100, backPointer(100)},
                    {45, extension(71)},
                    {100, backPointer(100)},
                    {53, columnOfA(9)},
                    {59, subviewAt(53)},
                    {89, structureAt(59)},
                    {108, rootRecord(11, 89)}},
                   9,
                   kFirst,
                   {116, 89, 11}});
  }
  return all;
}

TEST(InterruptedCommitTest, ReopeningFindsACompleteGenerationAfterAnyWrite) {
  for (const Scenario& s : scenarios()) {
    for (size_t count = 0; count <= s.writes.size(); ++count) {
      const Generation& want = count >= s.switchAt ? s.next : s.previous;
      ImageStrategy strategy(apply(s.host, s.before, s.writes, count));
      const int end = c4_EndScan::locate(strategy, strategy.fileSize());
      SCOPED_TRACE(s.name + ", writes done: " + std::to_string(count));
      EXPECT_FALSE(strategy.readBeforeStart());
      EXPECT_EQ(end, int(s.host.size()) + want.end);
      EXPECT_EQ(strategy.baseOffset, int(s.host.size()));
      EXPECT_EQ(strategy.rootPos, want.rootPos);
      EXPECT_EQ(strategy.rootLen, want.rootLen);
    }
  }
}

TEST(InterruptedCommitTest, StoppedFirstCommitOnALegacyFileFindsTheLegacyData) {
  DatafileImage image;
  image.legacyHeader(0, 8).put(8, Bytes(32, 0x81));
  image.backPointer(60).extension(40, 36);
  ImageStrategy s(image.bytes());
  EXPECT_EQ(c4_EndScan::locate(s, s.fileSize()), 68);
  EXPECT_EQ(s.baseOffset, 0);
  EXPECT_EQ(s.rootPos, 8);
  EXPECT_EQ(s.rootLen, -1);
}

TEST(InterruptedCommitTest, StoppedFirstCommitOfANewDatafileFindsNothing) {
  for (const Bytes& host : {Bytes{}, Bytes(300, 0x41)}) {
    DatafileImage image(host);
    image.header(0, 45).put(8, columnOfA(5)).backPointer(29);
    ImageStrategy s(image.bytes());
    EXPECT_EQ(c4_EndScan::locate(s, s.fileSize()), -1);
    EXPECT_FALSE(s.readBeforeStart());
  }
}

TEST(InterruptedCommitTest, StoppedCommitOfTheLaterOfTwoDatafilesFindsIt) {
  // Two datafiles back to back; the second one's commit stopped.
  const std::vector<Write> w = growTo90();
  ImageStrategy s(
      apply(DatafileImage::example45(), DatafileImage::example45(), w, 3));
  EXPECT_EQ(c4_EndScan::locate(s, s.fileSize()), 90);
  EXPECT_EQ(s.baseOffset, 45);
  EXPECT_EQ(s.rootPos, 18);
}

TEST(InterruptedCommitTest, SkipRecordOverACompleteDatafileStillSkipsIt) {
  // A record of the back-pointer's shape that passes over a whole second
  // datafile leads to the first one, as any skip record does.
  DatafileImage image(DatafileImage::example45());
  image.put(0, DatafileImage::example45()).backPointer(45);
  ImageStrategy s(image.bytes());
  EXPECT_EQ(c4_EndScan::locate(s, s.fileSize()), 45);
  EXPECT_EQ(s.baseOffset, 0);
}

TEST(InterruptedCommitTest, MisleadingChainsEndTheSearch) {
  // The header's length and a chain of extension headers that point at
  // each other or past the end; the tail is a back-pointer to the header.
  struct Case {
    std::string name;
    DatafileImage image;
  };
  std::vector<Case> cases;
  cases.push_back({"length beyond the end", DatafileImage()});
  cases.back().image.header(0, 0xFFFFFFF0).backPointer(200);
  cases.push_back({"extension of length 0", DatafileImage()});
  cases.back()
      .image.put(0, DatafileImage::example45())
      .extension(45, 0)
      .backPointer(200);
  cases.push_back({"chain of short links", DatafileImage()});
  {
    DatafileImage& image = cases.back().image;
    image.put(0, DatafileImage::example45()).header(0, 45);
    for (int x = 45; x < 4000; x += 24) {
      image.extension(x, 24).backPointer(x + 8).root(x + 16, 1, 8);
    }
    image.backPointer(4100);
  }
  for (Case& c : cases) {
    ImageStrategy s(c.image.bytes());
    const int end = c4_EndScan::locate(s, s.fileSize());
    EXPECT_FALSE(s.readBeforeStart()) << c.name;
    EXPECT_TRUE(end == -1 || end <= s.fileSize()) << c.name;
  }
}

TEST(InterruptedCommitTest, PreviousEndNeedsEndRecordsAndAMatchingTail) {
  // The example's generation ends at 45; what follows it decides.
  struct Case {
    std::string name;
    std::vector<Write> writes;  // besides the example and the new end
    int64_t x, newEnd;
    c4_InterruptedCommit::Verdict verdict;
  };
  const auto kYes = c4_InterruptedCommit::kYes;
  const auto kNo = c4_InterruptedCommit::kNo;
  const Case kCases[] = {
      {"this commit's extension header", {{45, extension(45)}}, 45, 74, kYes},
      {"zeros", {}, 45, 74, kYes},
      {"extension of another length", {{45, extension(44)}}, 45, 74, kNo},
      {"other bytes", {{45, Bytes(8, 1)}}, 45, 74, kNo},
      {"a header, not an extension", {{45, header(45)}}, 45, 74, kNo},
      {"no room below the new end", {}, 45, 52, kNo},
      {"no back-pointer at x - 16", {}, 46, 74, kNo},
      {"structure past the end records",
       {{37, rootRecord(12, 18)}},
       45,
       74,
       kNo},
      {"structure in the header", {{37, rootRecord(11, 7)}}, 45, 74, kNo},
      {"earlier attempt ending just below",
       {{45, extension(37)}, {66, backPointer(66)}},
       45,
       74,
       kYes},
      {"earlier attempt followed by zeros",
       {{45, extension(37)}, {66, backPointer(66)}},
       45,
       100,
       kYes},
      {"earlier attempt that completed",
       {{45, extension(37)}, {66, backPointer(66)}, {74, rootRecord(11, 18)}},
       45,
       100,
       kNo},
      {"extension naming no back-pointer", {{45, extension(37)}}, 45, 100, kNo},
  };
  for (const Case& c : kCases) {
    DatafileImage image;
    image.put(0, DatafileImage::example45());
    for (const Write& w : c.writes) image.put(w.pos, w.bytes);
    image.backPointer(int(c.newEnd));
    ImageStrategy s(image.bytes());
    c4_InterruptedCommit commit(s, 0, c4_Header(image.bytes().data()),
                                c.newEnd);
    EXPECT_EQ(commit.isPreviousEnd(c.x), c.verdict) << c.name;
  }
}

}  // namespace
