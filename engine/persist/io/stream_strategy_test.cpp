// Tests of the stream strategy in buffer mode (a fixed buffer presented as
// a mapping) and in stream mode (bytes in call order through a stream).

#include "persist/io/stream_strategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/stream.h"
#include "persist/records/end_scan.h"
#include "testing/datafile_image.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// A stream over a byte vector; writes can be made to fail.
class MemoryStream : public c4_Stream {
 public:
  explicit MemoryStream(Bytes input = {}) : input_(std::move(input)) {}

  int read(void* buf, int len) override {
    // Delivers the smaller of len and the bytes not yet read, so the last read is short and later
    // ones return 0.
    const int n = std::min<int>(len, int(input_.size() - next_));
    std::memcpy(buf, input_.data() + next_, size_t(n));
    next_ += size_t(n);
    return n;
  }
  bool write(const void* buf, int len) override {
    // A failing write stores nothing and returns false, which the strategy counts in failure.
    if (failWrites) return false;
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    output.insert(output.end(), p, p + len);
    return true;
  }

  Bytes output;
  bool failWrites = false;

 private:
  Bytes input_;
  size_t next_ = 0;
};

TEST(StreamStrategyTest, BufferModeIsAMappedFixedBuffer) {
  c4_StreamStrategy s(16);
  EXPECT_TRUE(s.isValid());
  EXPECT_EQ(s.strategyFlag(), 1);
  EXPECT_EQ(s.dataSize, 16);
  ASSERT_TRUE(s.isMapped());
  EXPECT_EQ(Bytes(s.mapStart, s.mapStart + 16), Bytes(16, 0));
  s.dataWrite(0, "abcdefgh", 8);
  EXPECT_EQ(s.fileSize(), 8);
  EXPECT_EQ(Bytes(s.mapStart, s.mapStart + 3), Bytes({'a', 'b', 'c'}));
}

TEST(StreamStrategyTest, BufferModeDropsBytesOutsideButAdvancesThePosition) {
  c4_StreamStrategy s(16);
  const Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Clipped to buffer offsets 8 to 15; the position still moves to 8 + 12 = 20.
  s.dataWrite(8, bytes.data(), 12);  // the last 4 bytes are dropped
  EXPECT_EQ(s.fileSize(), 20);
  EXPECT_EQ(Bytes(s.mapStart + 8, s.mapStart + 16),
            Bytes(bytes.begin(), bytes.begin() + 8));
  s.setBase(4);
  // With base 4 the absolute start is -2, so bytes 3 and 4 land at buffer offsets 0 and 1, and the
  // position becomes 2.
  s.dataWrite(-6, bytes.data(), 4);  // starts 2 bytes before the buffer
  EXPECT_EQ(s.fileSize(), 2);
  EXPECT_EQ(s.mappedRange(-4, 2), nullptr);
  s.setBase(0);
  EXPECT_EQ(Bytes(s.mapStart, s.mapStart + 3), Bytes({3, 4, 0}));
}

TEST(StreamStrategyTest, BufferModeReadsComeUpShortAtTheEnds) {
  c4_StreamStrategy s(16);
  uint8_t buf[8];
  // Reading 8 bytes at 12 gets only the 4 bytes up to 16, and the position becomes 12 + 4.
  EXPECT_EQ(s.dataRead(12, buf, 8), 4);
  EXPECT_EQ(s.fileSize(), 16);
  EXPECT_EQ(s.dataRead(16, buf, 8), 0);
  // Past the end a read returns 0, not an error; only a negative start or len returns -1.
  EXPECT_EQ(s.dataRead(100, buf, 8), 0);
  EXPECT_EQ(s.dataRead(-1, buf, 8), -1);
  EXPECT_EQ(s.dataRead(0, buf, -1), -1);
}

TEST(StreamStrategyTest, DatafileLoadedIntoABufferIsFoundAndReadInPlace) {
  const Bytes example = DatafileImage::example45();
  const Bytes host(24, 0x20);
  const Bytes all = Concat(host, example);
  c4_StreamStrategy s(int(all.size()));
  // Written in two pieces, the second at fileSize() = 8, so the image lands contiguously in the
  // buffer.
  s.dataWrite(0, all.data(), 8);
  s.dataWrite(s.fileSize(), all.data() + 8, int(all.size()) - 8);
  // locate is expected to find the datafile after the 24 host bytes, giving baseOffset 24 and the
  // image's 45 bytes as dataSize.
  ASSERT_EQ(c4_EndScan::locate(s, int(all.size())), int(all.size()));
  EXPECT_EQ(s.baseOffset, 24);
  EXPECT_EQ(s.dataSize, 45);
  // The root section is read in place through the mapping and compared with the matching slice of
  // the image.
  const uint8_t* section = s.mappedRange(s.rootPos, s.rootLen);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(Bytes(section, section + 11),
            Bytes(example.begin() + 18, example.begin() + 29));
}

TEST(StreamStrategyTest, EmptyBufferModeTransfersNothing) {
  c4_StreamStrategy s(0);
  EXPECT_TRUE(s.isValid());
  // With size 0 there is no mapping; a write only advances the position, and a read gets nothing.
  EXPECT_FALSE(s.isMapped());
  s.dataWrite(0, "abc", 3);
  EXPECT_EQ(s.fileSize(), 3);
  uint8_t buf[3];
  EXPECT_EQ(s.dataRead(0, buf, 3), 0);
}

TEST(StreamStrategyTest, StreamModeWritesInCallOrderIgnoringPositions) {
  MemoryStream stream;
  c4_StreamStrategy s(&stream);
  EXPECT_TRUE(s.isValid());
  EXPECT_FALSE(s.isMapped());
  // Positions 100 and 0 are ignored, and both writes are appended in call order.
  s.dataWrite(100, "ab", 2);
  s.dataWrite(0, "cde", 3);
  EXPECT_EQ(stream.output, Bytes({'a', 'b', 'c', 'd', 'e'}));
  EXPECT_EQ(s.fileSize(), 5);
  EXPECT_EQ(s.failure, 0);
  stream.failWrites = true;
  // The refused write adds one failure yet still advances fileSize to 5 + 1.
  s.dataWrite(5, "f", 1);
  EXPECT_EQ(s.failure, 1);
  EXPECT_EQ(s.fileSize(), 6);
}

TEST(StreamStrategyTest, StreamModeReadsInCallOrder) {
  MemoryStream stream({1, 2, 3, 4, 5});
  c4_StreamStrategy s(&stream);
  uint8_t buf[4];
  EXPECT_EQ(s.dataRead(50, buf, 3), 3);
  EXPECT_EQ(buf[0], 1);
  // Only 2 of the 5 bytes remain after the first read of 3, so this read is short.
  EXPECT_EQ(s.dataRead(0, buf, 4), 2);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(s.dataRead(0, buf, 4), 0);
  EXPECT_EQ(s.fileSize(), 5);
}

TEST(StreamStrategyTest, StreamModeWithoutAStreamOnlyCounts) {
  c4_StreamStrategy s(static_cast<c4_Stream*>(nullptr));
  uint8_t buf[4];
  EXPECT_EQ(s.dataRead(0, buf, 4), 0);
  // With no stream a write counts no failure and only advances the position.
  s.dataWrite(0, "abcd", 4);
  EXPECT_EQ(s.failure, 0);
  EXPECT_EQ(s.fileSize(), 4);
}

}  // namespace
