// The end records of a datafile (see end_record.h).

#include "persist/records/end_record.h"

#include <cstring>

#include "core/byte_order.h"

// p must point to at least kSize readable bytes; the record keeps its own copy.
c4_EndRecord::c4_EndRecord(const uint8_t* p) { std::memcpy(bytes_, p, kSize); }

// Writes the tag 0x80 and both fields most significant byte first, so the bytes read the same on
// any host.
c4_EndRecord::c4_EndRecord(int32_t size, int32_t offset) {
  bytes_[0] = kTag;
  c4_PutBigEndian24(bytes_ + 1, uint32_t(size));
  c4_PutBigEndian32(bytes_ + 4, uint32_t(offset));
}

c4_EndRecord c4_EndRecord::backPointer(int32_t position) {
  return c4_EndRecord(0, position);
}

c4_EndRecord c4_EndRecord::root(int32_t size, int32_t position) {
  return c4_EndRecord(size, position);
}

int32_t c4_EndRecord::size() const {
  return int32_t(c4_GetBigEndian24(bytes_ + 1));
}

int32_t c4_EndRecord::offset() const {
  return int32_t(c4_GetBigEndian32(bytes_ + 4));
}

bool c4_EndRecord::isSkip() const {
  // The mask keeps the high nibble, so any tag from 0x90 to 0x9F counts whatever its size.
  // offset() is signed, so 0xFFFFFFF8 reads as -8 and is rejected.
  const bool shape = (tag() & 0xF0) == 0x90 || (tag() == kTag && size() == 0);
  return shape && offset() > 0;
}

bool c4_EndRecord::isBackPointer() const {
  return tag() == kTag && size() == 0 && offset() > 0;
}

bool c4_EndRecord::isRoot() const {
  return tag() == kTag && size() > 0 && offset() > 0;
}

bool c4_EndRecord::endsDatafile(const uint8_t* p, int64_t x) {
  const c4_EndRecord back(p);
  const c4_EndRecord root(p + kSize);
  // For the 45-byte example with x = 45, the back-pointer must have offset 29, and the root's
  // section at 18 with size 11 ends at 29, within 45 - 16. The sum is taken in 64 bits, so a large
  // offset plus a 24-bit size cannot overflow.
  if (!back.isBackPointer() || back.offset() != x - 2 * kSize) return false;
  return root.isRoot() && root.offset() >= 8 &&
         int64_t(root.offset()) + root.size() <= x - 2 * kSize;
}
