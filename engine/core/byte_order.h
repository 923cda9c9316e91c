// Fixed-width numbers at byte addresses, in an explicit byte order.
//
// The records at the start and end of a datafile hold big-endian numbers
// whatever the byte order of the machine or of the datafile's columns; the
// legacy header holds a little-endian one. These helpers read and write
// them without alignment requirements.

#ifndef DORVANE_CORE_BYTE_ORDER_H_
#define DORVANE_CORE_BYTE_ORDER_H_

#include <cstdint>

// True when the running machine stores multi-byte numbers big-endian.
inline bool c4_HostIsBigEndian() {
  const uint16_t probe = 0x0102;
  return *reinterpret_cast<const uint8_t*>(&probe) == 0x01;
}

inline uint32_t c4_GetBigEndian24(const uint8_t* p) {
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
}

inline uint32_t c4_GetBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
         (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint32_t c4_GetLittleEndian32(const uint8_t* p) {
  return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) |
         (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

inline void c4_PutBigEndian24(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 16);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v);
}

inline void c4_PutBigEndian32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

#endif  // DORVANE_CORE_BYTE_ORDER_H_
