// c4_KeyHash: the host-independent hash of key values.

#include "views/viewers/key_hash.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"

namespace {

// Values longer than this are hashed by their first and last kEnds bytes.
constexpr int kShortLimit = 200;
constexpr int kEnds = 100;

uint32_t mix(uint32_t y, const uint8_t* bytes, int n) {
  for (int k = 0; k < n; ++k) y = (y * 1000003u) ^ bytes[k];
  return y;
}

bool isNumber(char type) {
  return type == 'I' || type == 'L' || type == 'F' || type == 'D';
}

}  // namespace

void c4_KeyHash::add(int column, char type, const uint8_t* data, int size) {
  if (data == nullptr || size <= 0) return;
  // A number's bytes in little-endian order; numbers are at most 8 bytes.
  uint8_t swapped[8];
  if (isNumber(type) && c4_HostIsBigEndian() && size <= 8) {
    std::reverse_copy(data, data + size, swapped);
    data = swapped;
  }
  uint32_t y = static_cast<uint32_t>(data[0]) << 7;
  if (size > kShortLimit) {
    y = mix(y, data, kEnds);
    y = mix(y, data + size - kEnds, kEnds);
  } else {
    y = mix(y, data, size);
  }
  y ^= static_cast<uint32_t>(size);
  x_ ^= y ^ static_cast<uint32_t>(column);
}

int32_t c4_KeyHash::value() const {
  // Two's complement, as a 32-bit integer column stores it.
  int32_t hash;
  std::memcpy(&hash, &x_, sizeof hash);
  return hash != 0 ? hash : -1;
}
