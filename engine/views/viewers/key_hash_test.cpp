// Tests for key hashes (c4_KeyHash): the values are stored in maps that
// outlive the process, so they are pinned to known results, and they must
// not depend on the host's byte order or on more than the ends of a long
// value.

#include "views/viewers/key_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Column {
  char type;
  std::string bytes;
};

int32_t hashOf(const std::vector<Column>& columns) {
  c4_KeyHash hash;
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& bytes = columns[i].bytes;
    hash.add(static_cast<int>(i), columns[i].type,
             reinterpret_cast<const uint8_t*>(bytes.data()),
             static_cast<int>(bytes.size()));
  }
  return hash.value();
}

// The bytes of an integer as this host's integer columns hold it.
std::string hostInt(int32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string littleEndian(uint32_t value) {
  std::string bytes;
  for (int k = 0; k < 4; ++k) bytes += static_cast<char>(value >> (8 * k));
  return bytes;
}

std::string counting(int n) {
  std::string bytes;
  for (int k = 0; k < n; ++k) bytes += static_cast<char>(k);
  return bytes;
}

}  // namespace

TEST(KeyHash, GivesTheValuesMapsHoldOnEveryHost) {
  EXPECT_EQ(hashOf({{'B', std::string(1, '\x05')}}), 640001924);
  EXPECT_EQ(hashOf({{'S', std::string("alice", 6)}}), 1582464318);
  EXPECT_EQ(hashOf({{'I', hostInt(1)}, {'S', std::string("x", 2)}}),
            -1218175436);
  // A long value: its first and last hundred bytes.
  EXPECT_EQ(hashOf({{'B', counting(256) + counting(256)}}), -1859809328);
}

TEST(KeyHash, HashesNumbersByTheirLittleEndianBytes) {
  for (const uint32_t value : {1u, 0x01020304u, 0xfffffffeu}) {
    int32_t n;
    std::memcpy(&n, &value, sizeof n);
    EXPECT_EQ(hashOf({{'I', hostInt(n)}}), hashOf({{'B', littleEndian(value)}}))
        << value;
  }
}

TEST(KeyHash, LongValuesHashOnlyTheirEnds) {
  std::string a(300, 'a');
  std::string b = a;
  b[150] = 'b';  // the middle
  EXPECT_EQ(hashOf({{'B', a}}), hashOf({{'B', b}}));
  b = a;
  b[99] = 'b';  // the last byte of the first hundred
  EXPECT_NE(hashOf({{'B', a}}), hashOf({{'B', b}}));
  b = a;
  b[200] = 'b';  // the first byte of the last hundred
  EXPECT_NE(hashOf({{'B', a}}), hashOf({{'B', b}}));
  // A value of 200 bytes is hashed whole.
  a.resize(200);
  b = a;
  b[150] = 'b';
  EXPECT_NE(hashOf({{'B', a}}), hashOf({{'B', b}}));
  // The length counts beyond the ends.
  EXPECT_NE(hashOf({{'B', std::string(300, 'a')}}),
            hashOf({{'B', std::string(301, 'a')}}));
}

TEST(KeyHash, ColumnsCountByPositionAndEmptyValuesAddNothing) {
  const Column x{'S', std::string("x", 2)};
  const Column y{'S', std::string("y", 2)};
  EXPECT_NE(hashOf({{'B', ""}, x}), hashOf({x}));  // x at another position
  EXPECT_NE(hashOf({x, y}), hashOf({x, x}));
  EXPECT_EQ(hashOf({x, {'B', ""}}), hashOf({x}));
  EXPECT_EQ(hashOf({}), -1);
}

TEST(KeyHash, IsNeverZero) {
  // The same value twice at the same position cancels out.
  c4_KeyHash hash;
  const uint8_t byte = 7;
  hash.add(0, 'B', &byte, 1);
  hash.add(0, 'B', &byte, 1);
  EXPECT_EQ(hash.value(), -1);
}
