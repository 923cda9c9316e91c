// Tests of segmented byte columns: layout after loading, the gap mechanics
// against a plain byte vector, copy on write of mapped segments, lazy
// loading, locations read from untrusted structure bytes, and saving.

#include "core/column_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/byte_buf.h"
#include "core/varint.h"
#include "testing/column_test_home.h"

namespace {

constexpr int kSeg = c4_ColumnData::kSegmentSize;

// Reads with forceCopy, so the result always comes from the buffer and never points into a
// segment. For an empty column, readRange returns a non-null one-byte constant, so the vector is
// simply empty.
std::vector<uint8_t> contentOf(c4_ColumnData& column) {
  column.contiguousAt(0);  // load first: an aside record may change the size
  c4_ByteBuf buffer;
  const uint8_t* p = column.readRange(0, column.columnSize(), buffer, true);
  return std::vector<uint8_t>(p, p + column.columnSize());
}

// A datafile image with a column of `size` pattern bytes at `position`.
struct FileColumn {
  // The image is made at least position + size bytes long, so the column's range always lies
  // inside it. setLocation skips the checks and space marking that useLocation does, and leaves
  // the column clean for a positive position. Members are destroyed in reverse order, so the
  // column frees its segments before the strategy and its mapping go away.
  FileColumn(int position, int size, bool mapped, int imageSize = 0)
      : strategy(ColumnTestPattern(std::max(imageSize, position + size)),
                 mapped),
        home(&strategy),
        column(&home) {
    column.setLocation(position, size);
  }
  std::vector<uint8_t> expected(int position, int size) const {
    return std::vector<uint8_t>(strategy.image().begin() + position,
                                strategy.image().begin() + position + size);
  }
  ColumnTestStrategy strategy;
  ColumnTestHome home;
  c4_ColumnData column;
};

// --- Loading ---

TEST(ColumnDataLoadTest, UnmappedColumnHasFullSegmentsAndAShortLast) {
  // 10000 = 2 * 4096 + 1808, so loading makes three slots: two full segments and a last slot of
  // 1808 bytes. readPtr is what triggers the load.
  FileColumn f(100, 10000, false);
  EXPECT_FALSE(f.column.isLoaded());
  EXPECT_EQ(f.column.readPtr(0)[0], f.strategy.image()[100]);
  ASSERT_EQ(f.column.slotCount(), 3);
  EXPECT_EQ(f.column.contiguousAt(0), kSeg);
  EXPECT_EQ(f.column.contiguousAt(kSeg), kSeg);
  EXPECT_EQ(f.column.contiguousAt(2 * kSeg), 10000 - 2 * kSeg);  // 1808
  EXPECT_FALSE(f.column.slotIsMapped(0));
  EXPECT_TRUE(f.column.checkLayout());
  EXPECT_EQ(contentOf(f.column), f.expected(100, 10000));
}

TEST(ColumnDataLoadTest, SizeOnSegmentBoundaryLeavesLastSlotEmpty) {
  // A physical size of 8192 gives 8192 >> 12 = 2, so there are three slots. The last slot's length
  // is 8192 & 4095 = 0, so loadSegments skips it and it stays null.
  FileColumn f(8, 2 * kSeg, true);
  f.column.readPtr(0);
  ASSERT_EQ(f.column.slotCount(), 3);
  EXPECT_TRUE(f.column.slotIsEmpty(2));
  EXPECT_TRUE(f.column.checkLayout());
}

TEST(ColumnDataLoadTest, LoadsLazilyAndOnlyOnce) {
  // 9000 = 2 * 4096 + 808 gives three slots, all non-empty, so an unmapped load makes three
  // dataRead calls. columnSize alone does not load.
  FileColumn f(50, 9000, false);
  EXPECT_EQ(f.strategy.readCalls, 0);
  EXPECT_EQ(f.column.columnSize(), 9000);
  EXPECT_EQ(f.strategy.readCalls, 0);
  f.column.readPtr(8999);
  EXPECT_EQ(f.strategy.readCalls, 3);  // one per segment
  // Once the slot list is non-empty, ensureLoaded does nothing, so these calls read no more.
  f.column.readPtr(0);
  f.column.contiguousAt(4000);
  EXPECT_EQ(f.strategy.readCalls, 3);
}

TEST(ColumnDataLoadTest, MappedColumnCopiesNothing) {
  // Each segment is taken straight from mappedRange, so addresses are mapStart + position + offset
  // and dataRead is never called.
  FileColumn f(100, 10000, true);
  EXPECT_TRUE(f.column.isMapped());
  EXPECT_EQ(f.column.readPtr(0), f.strategy.mapStart + 100);
  EXPECT_EQ(f.column.readPtr(9999), f.strategy.mapStart + 10099);
  for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(f.column.slotIsMapped(slot));
  EXPECT_EQ(f.strategy.readCalls, 0);
}

// A range that reaches past the end of the datafile is read as far as the
// data goes; the rest is zero, and nothing outside the image is touched.
TEST(ColumnDataLoadTest, RangeBeyondTheDataReadsZeros) {
  // FileColumn is not used here because it would stretch the image to cover the range. Bytes 5000
  // to 8999 of the range lie past the 5000-byte image, which covers part of slot 0 and all of slot
  // 1. Either way loadSegment gets them, the test expects zeros there.
  for (bool mapped : {false, true}) {
    ColumnTestStrategy strategy(ColumnTestPattern(5000), mapped);
    ColumnTestHome home(&strategy);
    c4_ColumnData column(&home);
    column.setLocation(3000, 6000);
    const std::vector<uint8_t> bytes = contentOf(column);
    for (int i = 0; i < 6000; ++i) {
      const uint8_t want = 3000 + i < 5000 ? strategy.image()[3000 + i] : 0;
      ASSERT_EQ(bytes[i], want) << "byte " << i << (mapped ? " mapped" : "");
    }
  }
}

TEST(ColumnDataLoadTest, MemoryColumnWithoutHome) {
  // With no home there is no strategy, so loading reads nothing and makes zero-filled segments.
  // The constructor leaves the column clean even though its position is 0; only insertBytes makes
  // it dirty here.
  c4_ColumnData column(nullptr);
  EXPECT_EQ(column.columnSize(), 0);
  EXPECT_FALSE(column.isDirty());
  EXPECT_FALSE(column.isMapped());
  column.insertBytes(0, 3, true);
  EXPECT_EQ(contentOf(column), std::vector<uint8_t>(3, 0));
  EXPECT_TRUE(column.isDirty());
}

// setLocation sets dirty from position == 0 alone, whatever the size. A size outside [0, kMaxSize]
// becomes 0.
TEST(ColumnDataLoadTest, SetLocationDirtyExactlyWhenInMemory) {
  c4_ColumnData column(nullptr);
  column.setLocation(0, 10);
  EXPECT_TRUE(column.isDirty());
  column.setLocation(40, 10);
  EXPECT_FALSE(column.isDirty());
  EXPECT_EQ(column.filePosition(), 40);
  column.setLocation(40, -5);
  EXPECT_EQ(column.columnSize(), 0);
}

// --- Locations from structure bytes ---

std::vector<uint8_t> encodeNumbers(std::initializer_list<int32_t> numbers) {
  // Joins the varint encodings of the numbers in order, each taking at most c4_Varint::kMaxBytes
  // bytes.
  std::vector<uint8_t> bytes;
  for (int32_t n : numbers) {
    uint8_t buf[c4_Varint::kMaxBytes];
    const int used = c4_Varint::encode(n, buf);
    bytes.insert(bytes.end(), buf, buf + used);
  }
  return bytes;
}

TEST(ColumnDataLocationTest, ReadsLocationAndMarksItUsed) {
  ColumnTestStrategy strategy(ColumnTestPattern(1000), true);
  ColumnTestHome home(&strategy);
  c4_ColumnData column(&home);
  // Size 300 at position 8 ends at 308, inside the 1000-byte image, so the location is accepted
  // and occupySpace records (8, 300). The trailing 0 is read as the next column's size.
  const std::vector<uint8_t> bytes = encodeNumbers({300, 8, 0});
  c4_VarintReader cursor(bytes.data(), int(bytes.size()));
  EXPECT_TRUE(column.readLocation(cursor));
  EXPECT_EQ(column.columnSize(), 300);
  EXPECT_EQ(column.filePosition(), 8);
  EXPECT_FALSE(column.isDirty());
  ASSERT_EQ(home.occupied.size(), 1u);
  EXPECT_EQ(home.occupied[0], std::make_pair(8, 300));
  // An empty column has no position; the next number is not consumed.
  EXPECT_TRUE(column.readLocation(cursor));
  EXPECT_EQ(column.columnSize(), 0);
  EXPECT_TRUE(cursor.atEnd());
  // A size of 0 gives no positive position, so useLocation does not call occupySpace again.
  EXPECT_EQ(home.occupied.size(), 1u);
}

// A negative position skips the datafile bounds check and only needs hasAside(3) to be true. That
// is why a 5000-byte size is accepted with a 100-byte image. Space is marked only for positive
// positions.
TEST(ColumnDataLocationTest, AsidePositionIsAcceptedWithoutMarkingSpace) {
  ColumnTestStrategy strategy(ColumnTestPattern(100), true);
  ColumnTestHome home(&strategy);
  c4_ColumnData column(&home);
  home.aside[3] = {0, {}};
  const std::vector<uint8_t> bytes = encodeNumbers({5000, ~3});
  c4_VarintReader cursor(bytes.data(), int(bytes.size()));
  EXPECT_TRUE(column.readLocation(cursor));
  EXPECT_EQ(column.filePosition(), ~3);
  EXPECT_TRUE(home.occupied.empty());
}

// Damaged locations leave an empty, clean column and report false.
TEST(ColumnDataLocationTest, RejectsDamagedLocations) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // With a 1000-byte image, 995 + 10 runs past the end. 0x7FFFFFFF exceeds kMaxSize. 0x7FFFFFF0
  // lies past the datafile. home.aside has no entry 5, so hasAside fails. The last three cases
  // make the cursor fail before a full location is read.
  const Case cases[] = {
      {"negative size", encodeNumbers({-4, 8})},
      {"position 0", encodeNumbers({10, 0})},
      {"past the end", encodeNumbers({10, 995})},
      {"huge size", encodeNumbers({0x7FFFFFFF, 8})},
      {"position overflow", encodeNumbers({100, 0x7FFFFFF0})},
      // A few bytes must not describe a column of any size.
      {"aside record not held", encodeNumbers({0x7FFF0000, ~5})},
      {"no position", encodeNumbers({10})},
      {"truncated number", {0x01, 0x02}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    ColumnTestStrategy strategy(ColumnTestPattern(1000), false);
    ColumnTestHome home(&strategy);
    c4_ColumnData column(&home);
    // Makes the column dirty with seven bytes, so each case shows that a rejected location still
    // resets both size and dirty state.
    column.insertBytes(0, 7, true);
    c4_VarintReader cursor(c.bytes.data(), int(c.bytes.size()));
    EXPECT_FALSE(column.readLocation(cursor)) << c.what;
    EXPECT_EQ(column.columnSize(), 0) << c.what;
    EXPECT_EQ(column.filePosition(), 0) << c.what;
    EXPECT_FALSE(column.isDirty()) << c.what;
    EXPECT_TRUE(home.occupied.empty()) << c.what;
  }
}

// --- Commit-aside columns ---

TEST(ColumnDataAsideTest, AssemblesBytesFromBaseAndRecord) {
  ColumnTestStrategy strategy(ColumnTestPattern(500), true);
  ColumnTestHome home(&strategy);
  // loadSegments replaces position_ with lookupAside's result, and applyAside then rebuilds the
  // bytes. The column goes from 10 bytes to the 5 bytes shown here, which is why contentOf loads
  // before taking the size.
  home.aside[2] = {40, {9, 8, 7, 6, 5}};
  c4_ColumnData column(&home);
  column.setLocation(~2, 10);
  EXPECT_FALSE(column.isDirty());
  EXPECT_EQ(contentOf(column), (std::vector<uint8_t>{9, 8, 7, 6, 5}));
  EXPECT_TRUE(column.isDirty());
  EXPECT_EQ(column.filePosition(), 40);  // the id is gone
  EXPECT_TRUE(column.checkLayout());
}

// --- Gap mechanics ---

TEST(ColumnDataGapTest, InsertAtFrontOfFullSegmentAddsOneSegment) {
  // Worked case: the gap is at 0 with slack 0. growGap(1) rounds up to one segment and, since
  // inFront is 0, inserts it at slot 0, giving slack 4096. After the insert, gap is 1, slack is
  // 4095 and physical size is 8192, so there are three slots with the last one empty. trimTail
  // does nothing, because 8192 is below the threshold of size + 500 = 4597.
  FileColumn f(8, kSeg, false);
  f.column.readPtr(0);
  EXPECT_EQ(f.column.slotCount(), 2);  // one segment, empty last slot
  f.column.insertBytes(0, 1, true);
  EXPECT_EQ(f.column.slotCount(), 3);
  EXPECT_EQ(f.column.slackBytes(), kSeg - 1);
  EXPECT_EQ(f.column.gapOffset(), 1);
  EXPECT_TRUE(f.column.checkLayout());
  std::vector<uint8_t> want = f.expected(8, kSeg);
  want.insert(want.begin(), 0);
  EXPECT_EQ(contentOf(f.column), want);
}

// A gap that ends on a segment boundary with only a short tail after it
// moves that tail into the gap and frees the tail's segment.
TEST(ColumnDataGapTest, ShortTailAfterGapReleasesItsSegment) {
  // Trace: the gap moves to 3000, then slack 9288 gives first = 1 and end = 3, so slots 1 and 2
  // are dropped and slack falls to 1096. trimTail then sees the gap end at 4096 with 100 tail
  // bytes after it. 4096 >= 3100 + 500, so the tail moves down to 3996, slot 1 is freed and slack
  // becomes 996.
  FileColumn f(8, 3 * kSeg + 100, false);
  f.column.readPtr(0);
  EXPECT_EQ(f.column.slotCount(), 4);
  // Remove up to the last segment but 100 bytes: the gap runs from 3000
  // to the boundary at 3 * 4096, and 100 bytes follow it.
  f.column.removeBytes(3000, 3 * kSeg - 3000);
  EXPECT_TRUE(f.column.checkLayout());
  EXPECT_EQ(f.column.columnSize(), 3100);
  EXPECT_TRUE(f.column.slotIsEmpty(f.column.slotCount() - 1));
  EXPECT_LT(f.column.slackBytes(), kSeg);
  std::vector<uint8_t> want = f.expected(8, 3 * kSeg + 100);
  want.erase(want.begin() + 3000, want.begin() + 3 * kSeg);
  EXPECT_EQ(contentOf(f.column), want);
}

TEST(ColumnDataGapTest, CloseGapMakesBytesContiguous) {
  c4_ColumnData column(nullptr);
  std::vector<uint8_t> model = ColumnTestPattern(3 * kSeg + 77);
  // On an empty memory column, growGap(12365) adds four segments. That leaves the gap at 12365
  // with slack 4019, and a fifth, empty last slot.
  column.insertBytes(0, int(model.size()), false);
  column.writeRange(0, c4_ByteBuf(model.data(), int(model.size())));
  // moveGap back to 5000 finds 904 + 0 < 7365, so it closes the gap instead of copying. growGap
  // then opens a new segment before slot 1 and copies the 904 leading bytes into it, so slack here
  // is 4086.
  column.insertBytes(5000, 10, true);
  model.insert(model.begin() + 5000, 10, 0);
  ASSERT_GT(column.slackBytes(), 0);
  column.closeGap();
  EXPECT_EQ(column.slackBytes(), 0);
  EXPECT_TRUE(column.checkLayout());
  for (int at = 0; at < column.columnSize(); at += kSeg) {
    // With slack 0, the gap sits at the end, so every piece but the last is a full segment.
    EXPECT_EQ(column.contiguousAt(at),
              std::min(kSeg, column.columnSize() - at));
  }
  EXPECT_EQ(contentOf(column), model);
}

TEST(ColumnDataGapTest, RefusesRangesOutsideTheColumn) {
  c4_ColumnData column(nullptr);
  column.insertBytes(0, 10, true);
  // Offset 11 is past size 10. kMaxSize more bytes would exceed kMaxSize - 10. removeBytes(5, 6)
  // would end at 11, and writeRange(9, two bytes) would too.
  EXPECT_FALSE(column.insertBytes(11, 1, true));
  EXPECT_FALSE(column.insertBytes(-1, 1, true));
  EXPECT_FALSE(column.insertBytes(0, -1, true));
  EXPECT_FALSE(column.insertBytes(0, c4_ColumnData::kMaxSize, true));
  EXPECT_FALSE(column.removeBytes(5, 6));
  EXPECT_FALSE(column.removeBytes(-1, 1));
  const uint8_t two[2] = {1, 2};
  EXPECT_FALSE(column.writeRange(9, c4_ByteBuf(two, 2)));
  c4_ByteBuf buffer;
  EXPECT_EQ(column.readRange(9, 2, buffer), nullptr);
  EXPECT_EQ(column.readRange(-1, 1, buffer), nullptr);
  EXPECT_EQ(column.contiguousAt(10), 0);
  EXPECT_EQ(column.columnSize(), 10);
  // An empty range at the end lies within the column and gets a non-null pointer.
  EXPECT_NE(column.readRange(10, 0, buffer), nullptr);
}

// Random edits, checked against a plain byte vector after every step.
class ColumnDataRandomEditTest
    : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(ColumnDataRandomEditTest, MatchesByteVector) {
  const int seed = std::get<0>(GetParam());
  const bool fromFile = std::get<1>(GetParam());
  std::mt19937 random(seed);
  const int initial = fromFile ? 20000 : 0;
  // The column is always built mapped. Without fromFile, setLocation(0, 0) turns it into an empty
  // memory column, which is dirty.
  FileColumn f(8, initial, /*mapped=*/true);
  const std::vector<uint8_t> image = f.strategy.image();
  std::vector<uint8_t> model = f.expected(8, initial);
  if (!fromFile) f.column.setLocation(0, 0);

  // Mostly small, sometimes larger than a segment; near the previous edit
  // or anywhere.
  auto pickCount = [&](int limit) {
    const int kinds[] = {1, 7, 100, 3000, 5000, 9000};
    // Picks a bound from the list, then a count in [1, bound], capped at limit. For removals the
    // limit is size - at, which is at least 1.
    return std::min(limit, 1 + int(random() % kinds[random() % 6]));
  };
  int last = 0;
  for (int step = 0; step < 600; ++step) {
    const int size = int(model.size());
    // One edit in three goes anywhere in [0, size]. The others go up to 49 bytes after the
    // previous edit, so the gap usually moves only a short way.
    int at = random() % 3 == 0 ? int(random() % (size + 1))
                               : std::min(size, last + int(random() % 50));
    switch (random() % 4) {
      case 0:
      case 1: {
        const int n = pickCount(12000);
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes) b = uint8_t(random());
        // Without zeroFill the new bytes are unspecified, so writeRange must fill them before the
        // model is compared.
        ASSERT_TRUE(f.column.insertBytes(at, n, false));
        ASSERT_TRUE(f.column.writeRange(at, c4_ByteBuf(bytes.data(), n)));
        model.insert(model.begin() + at, bytes.begin(), bytes.end());
        break;
      }
      case 2: {
        if (size == 0) break;
        at = std::min(at, size - 1);
        const int n = pickCount(size - at);
        ASSERT_TRUE(f.column.removeBytes(at, n));
        model.erase(model.begin() + at, model.begin() + at + n);
        break;
      }
      case 3: {
        const int n = pickCount(8);
        ASSERT_TRUE(f.column.insertBytes(at, n, true));
        model.insert(model.begin() + at, n, 0);
        break;
      }
    }
    last = at;
    ASSERT_TRUE(f.column.checkLayout()) << "step " << step;
    ASSERT_EQ(f.column.columnSize(), int(model.size())) << "step " << step;
    ASSERT_LT(f.column.slackBytes(), kSeg);
    // The layout is checked every step, but the full content is compared only every tenth step,
    // since each comparison copies the whole column.
    if (step % 10 == 0) {
      ASSERT_EQ(contentOf(f.column), model) << "step " << step;
    }
  }
  EXPECT_EQ(contentOf(f.column), model);
  // Every write into mapped segments went through a private copy, so the image is unchanged.
  EXPECT_EQ(f.strategy.image(), image);  // the mapping was never written
}

INSTANTIATE_TEST_SUITE_P(ColumnDataSeeds, ColumnDataRandomEditTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4),
                                            ::testing::Bool()));

// Removing everything, piece by piece from either end, leaves a valid
// empty column that accepts new bytes.
TEST(ColumnDataGapTest, EmptiesAndRefills) {
  for (bool fromFront : {true, false}) {
    // 3 * 4096 + 5 = 12293 bytes, removed in twelve pieces of 1000 and a last piece of 293. Each
    // removal from the front or the back exercises a different gap path.
    FileColumn f(8, 3 * kSeg + 5, true);
    while (f.column.columnSize() > 0) {
      const int n = std::min(f.column.columnSize(), 1000);
      f.column.removeBytes(fromFront ? 0 : f.column.columnSize() - n, n);
      ASSERT_TRUE(f.column.checkLayout());
    }
    EXPECT_LT(f.column.slotCount(), 3);
    f.column.insertBytes(0, 5000, true);
    EXPECT_TRUE(f.column.checkLayout());
    EXPECT_EQ(contentOf(f.column), std::vector<uint8_t>(5000, 0));
  }
}

// --- Copy on write ---

TEST(ColumnDataCopyOnWriteTest, WritingCopiesOnlyThatSegment) {
  FileColumn f(100, 10000, true);
  const std::vector<uint8_t> image = f.strategy.image();
  EXPECT_FALSE(f.column.isDirty());
  // Offset 5000 lies in slot 1, so only slot 1 is copied. Its byte 5000 is image byte 5100 because
  // the column starts at 100.
  uint8_t* p = f.column.writablePtr(5000);
  *p = uint8_t(~image[5100]);
  EXPECT_TRUE(f.column.isDirty());
  EXPECT_TRUE(f.column.slotIsMapped(0));
  EXPECT_FALSE(f.column.slotIsMapped(1));
  EXPECT_TRUE(f.column.slotIsMapped(2));
  EXPECT_EQ(f.column.readPtr(5000)[0], uint8_t(~image[5100]));
  // The copy holds the whole segment: offset 4096 is its first byte, image byte 4196.
  EXPECT_EQ(f.column.readPtr(4096)[0], image[4196]);  // rest of the copy
  EXPECT_EQ(f.strategy.image(), image);
}

TEST(ColumnDataCopyOnWriteTest, EveryWritePathLeavesTheMappingAlone) {
  FileColumn f(8, 3 * kSeg, true);
  const std::vector<uint8_t> image = f.strategy.image();
  const uint8_t bytes[3] = {1, 2, 3};
  // The three bytes straddle slots 0 and 1: contiguousAt(4095) is 1, so writeRange makes two
  // writes and each copies its own segment.
  f.column.writeRange(kSeg - 1, c4_ByteBuf(bytes, 3));
  // The model edits below are applied in the same order as these calls.
  f.column.insertBytes(2 * kSeg + 10, 20, true);
  f.column.removeBytes(100, 50);
  f.column.closeGap();
  EXPECT_EQ(f.strategy.image(), image);
  std::vector<uint8_t> want = f.expected(8, 3 * kSeg);
  std::copy(bytes, bytes + 3, want.begin() + kSeg - 1);
  want.insert(want.begin() + 2 * kSeg + 10, 20, 0);
  want.erase(want.begin() + 100, want.begin() + 150);
  EXPECT_EQ(contentOf(f.column), want);
}

// --- Reading ranges ---

TEST(ColumnDataRangeTest, ContiguousRangesPointIntoTheColumn) {
  FileColumn f(8, 10000, false);
  c4_ByteBuf buffer;
  // Bytes 10 to 109 lie within slot 0, so readRange points into the column.
  EXPECT_EQ(f.column.readRange(10, 100, buffer), f.column.readPtr(10));
  // Across a segment boundary: gathered into the buffer.
  const uint8_t* across = f.column.readRange(kSeg - 4, 8, buffer);
  EXPECT_EQ(across, buffer.data());
  EXPECT_EQ(std::vector<uint8_t>(across, across + 8),
            f.expected(8 + kSeg - 4, 8));
  // Forced copy of a contiguous range.
  const uint8_t* copy = f.column.readRange(10, 100, buffer, true);
  EXPECT_EQ(copy, buffer.data());
  EXPECT_EQ(std::vector<uint8_t>(copy, copy + 100), f.expected(18, 100));
}

TEST(ColumnDataRangeTest, ContiguousAtStopsAtTheGap) {
  c4_ColumnData column(nullptr);
  column.insertBytes(0, 1000, true);
  column.closeGap();
  // Trace: closeGap leaves one 1000-byte slot. moveGap(300) just sets the gap, since slack is 0.
  // growGap's gap lies inside that segment, so a new slot 0 takes the 300 leading bytes. The
  // result is slack 4086, so byte 310 lies at physical 4396, with 700 bytes to the end of the
  // data.
  column.insertBytes(300, 10, true);  // gap after byte 310
  EXPECT_EQ(column.gapOffset(), 310);
  EXPECT_EQ(column.contiguousAt(0), 310);
  EXPECT_EQ(column.contiguousAt(309), 1);
  EXPECT_EQ(column.contiguousAt(310), 1010 - 310);
}

// --- Releasing ---

TEST(ColumnDataReleaseTest, CleanColumnDropsSegmentsAndReloads) {
  FileColumn f(8, 6000, true);
  f.column.readPtr(0);
  // A clean column frees its slot list but deletes no borrowed segment. The position is kept, so
  // contentOf reloads from the mapping.
  f.column.releaseSegments();
  EXPECT_FALSE(f.column.isLoaded());
  EXPECT_FALSE(f.column.isDirty());
  EXPECT_EQ(f.column.filePosition(), 8);
  EXPECT_EQ(contentOf(f.column), f.expected(8, 6000));
}

// A dirty column's bytes exist nowhere else: releasing keeps them and only
// stops referring to the mapping.
TEST(ColumnDataReleaseTest, DirtyColumnKeepsItsBytes) {
  FileColumn f(8, 6000, true);
  // The insert marks the column dirty, so releaseSegments keeps the bytes and copies the borrowed
  // slots instead of freeing them.
  f.column.insertBytes(10, 3, true);
  std::vector<uint8_t> want = f.expected(8, 6000);
  want.insert(want.begin() + 10, 3, 0);
  f.column.releaseSegments();
  EXPECT_TRUE(f.column.isDirty());
  for (int slot = 0; slot < f.column.slotCount(); ++slot) {
    EXPECT_FALSE(f.column.slotIsMapped(slot)) << slot;
  }
  EXPECT_EQ(contentOf(f.column), want);
}

TEST(ColumnDataReleaseTest, EmptyColumnForgetsPosition) {
  FileColumn f(8, 0, true);
  f.column.setLocation(8, 0);
  // The column is clean with size 0, so releasing resets its position to 0, even though nothing
  // was ever loaded.
  f.column.releaseSegments();
  EXPECT_EQ(f.column.filePosition(), 0);
}

// --- Saving ---

TEST(ColumnDataSaveTest, WritesAllBytesInSegmentPieces) {
  FileColumn f(8, 10000, true);
  f.column.insertBytes(5000, 7, true);
  std::vector<uint8_t> want = f.expected(8, 10000);
  want.insert(want.begin() + 5000, 7, 0);
  ColumnTestStrategy target({}, false);
  // c4_ColumnRuns is asked for runs of at most one segment. The loop expects one written entry per
  // byte, at file positions 300 onward, in order.
  f.column.saveTo(target, 300);
  ASSERT_EQ(target.written.size(), want.size());
  int at = 300;
  for (const auto& entry : target.written) {
    ASSERT_EQ(entry.first, at);
    ASSERT_EQ(entry.second, want[at - 300]) << at;
    ++at;
  }
  for (int length : target.writeLengths) EXPECT_LE(length, kSeg);
}

TEST(ColumnDataSaveTest, StopsAtTheFirstFailedWrite) {
  FileColumn f(8, 3 * kSeg, false);
  ColumnTestStrategy target({}, false);
  target.failAfterWrites = 1;
  // saveTo checks strategy.failure right after each dataWrite and returns once it is set. The test
  // expects exactly one write out of the three segments.
  f.column.saveTo(target, 0);
  EXPECT_EQ(target.writeLengths.size(), 1u);
  EXPECT_EQ(target.failure, 1);  // no write attempted after the failure
}

}  // namespace
