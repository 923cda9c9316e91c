// Tests of the legacy structure stream: numbers across buffer refills,
// and the defined ends of a stream that runs dry, holds a damaged number
// or points outside the datafile.

#include "persist/records/legacy_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/varint.h"
#include "testing/image_strategy.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Concatenates the encodings of values, each written by c4_Varint::encode into a scratch buffer of
// kMaxBytes and appended for the length it returns.
Bytes encodeAll(const std::vector<int32_t>& values) {
  Bytes out;
  for (int32_t v : values) {
    uint8_t buf[c4_Varint::kMaxBytes];
    out.insert(out.end(), buf, buf + c4_Varint::encode(v, buf));
  }
  return out;
}

TEST(LegacyStreamTest, NumbersCrossBufferRefills) {
  std::vector<int32_t> values;
  // Values from -7000000 up to 32901197; most need several bytes each, so the 400 encodings are
  // longer than the 512-byte buffer and decoding must continue across refills.
  for (int i = 0; i < 400; ++i) values.push_back(i * 100003 - 7000000);
  // Filler ahead of the stream shows that reading begins at start, not at position 0 of the image.
  Bytes image(10, 0xEE);  // the stream starts at 10
  const Bytes stream = encodeAll(values);
  image.insert(image.end(), stream.begin(), stream.end());
  ImageStrategy strategy(image);
  c4_LegacyStream legacy(strategy, 10, int32_t(image.size()));
  for (int32_t v : values) ASSERT_EQ(legacy.fetchValue(), v);
  EXPECT_FALSE(legacy.failed());
  EXPECT_EQ(legacy.fetchValue(), 0);  // dry
  EXPECT_TRUE(legacy.failed());
}

TEST(LegacyStreamTest, DamagedOrShortStreamsFailForGood) {
  const struct {
    const char* name;
    Bytes bytes;
    int32_t start, limit;
    // Each good number in these images decodes to 1; the fetch after them must fail.
    int good;  // numbers read before the failure
  } kCases[] = {
      {"ends inside a number", {0x81, 0x01, 0x02}, 0, 3, 1},
      {"six groups", {0x01, 0x01, 0x01, 0x01, 0x01, 0x81}, 0, 6, 0},
      {"beyond 32 bits", {0x10, 0x00, 0x00, 0x00, 0x80}, 0, 5, 0},
      {"limit inside a number", {0x81, 0x01, 0x82}, 0, 2, 1},
      {"start beyond the limit", {0x81}, 5, 1, 0},
      {"negative start", {0x81}, -8, 1, 0},
  };
  for (const auto& c : kCases) {
    ImageStrategy strategy(c.bytes);
    c4_LegacyStream legacy(strategy, c.start, c.limit);
    // After the good numbers the stream fails, keeps returning 0, and never reads before the
    // image's start, even for the negative start.
    for (int i = 0; i < c.good; ++i) EXPECT_EQ(legacy.fetchValue(), 1);
    EXPECT_EQ(legacy.fetchValue(), 0) << c.name;
    EXPECT_TRUE(legacy.failed()) << c.name;
    EXPECT_EQ(legacy.fetchValue(), 0) << c.name;
    EXPECT_FALSE(strategy.readBeforeStart()) << c.name;
  }
}

TEST(LegacyStreamTest, ReadTakesBufferedBytesFirstAndStopsAtTheLimit) {
  Bytes image = encodeAll({3});
  const Bytes text = {'a', 'b', 'c', 'd', 'e'};
  image.insert(image.end(), text.begin(), text.end());
  ImageStrategy strategy(image);
  // The limit stops one byte short of the image. The first fetch's refill buffers every byte up to
  // the limit, so both reads are served from the buffer, and the second read comes up one byte
  // short, which fails the stream.
  c4_LegacyStream legacy(strategy, 0, int32_t(image.size()) - 1);
  ASSERT_EQ(legacy.fetchValue(), 3);
  uint8_t out[8] = {};
  EXPECT_EQ(legacy.read(out, 3), 3);
  EXPECT_EQ(Bytes(out, out + 3), Bytes({'a', 'b', 'c'}));
  EXPECT_EQ(legacy.read(out, 2), 1);  // "e" lies beyond the limit
  EXPECT_TRUE(legacy.failed());
}

}  // namespace
