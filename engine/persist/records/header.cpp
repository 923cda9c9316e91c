// The datafile header and extension header (see header.h).

#include "persist/records/header.h"

#include <cstring>

#include "core/byte_order.h"

// Builds and tests the 8-byte header record: the constructors copy or compose its bytes, and each
// recognition test builds on the one before (hasMark, then kind 0x1A, then flag bit 0x40 clear,
// then flags exactly 0x80). The length is read big-endian, while the legacy structure position is
// read little-endian.
c4_Header::c4_Header(const uint8_t* p) { std::memcpy(bytes_, p, kSize); }

c4_Header::c4_Header(bool bigEndian, uint8_t kind, uint32_t length) {
  // A big-endian datafile is marked "LJ" and a little-endian one "JL".
  bytes_[0] = bigEndian ? 'L' : 'J';
  bytes_[1] = bigEndian ? 'J' : 'L';
  bytes_[2] = kind;
  bytes_[3] = 0;
  c4_PutBigEndian32(bytes_ + 4, length);
}

c4_Header c4_Header::make(bool bigEndian, uint32_t length) {
  return c4_Header(bigEndian, kHeaderKind, length);
}

c4_Header c4_Header::makeExtension(bool bigEndian, uint32_t length) {
  return c4_Header(bigEndian, kExtensionKind, length);
}

bool c4_Header::dataIsBigEndian(bool bytesFlipped) {
  // Unflipped data is in the machine's own order, so a flip inverts the answer.
  return c4_HostIsBigEndian() != bytesFlipped;
}

bool c4_Header::hasMark() const {
  // 'J' (0x4A) XOR 'L' (0x4C) is 0x06, so this accepts only "JL" or "LJ"; "JJ" and "LL" XOR to 0
  // and are rejected.
  return (bytes_[0] == 'J' || bytes_[0] == 'L') && (bytes_[0] ^ bytes_[1]) == 6;
}

bool c4_Header::isHeader() const {
  return hasMark() && bytes_[2] == kHeaderKind;
}

bool c4_Header::isDatafileHeader() const {
  // Flags 0x81 still pass this test, but 0xC0 does not.
  return isHeader() && (bytes_[3] & 0x40) == 0;
}

bool c4_Header::isLegacy() const {
  return isDatafileHeader() && bytes_[3] == kLegacyFlags;
}

bool c4_Header::isExtension() const {
  return hasMark() && bytes_[2] == kExtensionKind;
}

uint32_t c4_Header::length() const { return c4_GetBigEndian32(bytes_ + 4); }

int32_t c4_Header::legacyRootPos() const {
  return int32_t(c4_GetLittleEndian32(bytes_ + 4));
}
