// Encoding and decoding of variable-length numbers (see varint.h).

#include "core/varint.h"

namespace {

// Five groups give 35 bits, enough for any 32-bit magnitude.
const int kMaxGroups = 5;

// Number of 7-bit groups needed for a non-negative value (at least one).
int groupCount(uint32_t magnitude) {
  // For 300, the first pass shifts 300 to 2, which is below 0x80, so two groups.
  int groups = 1;
  while (magnitude >= 0x80) {
    magnitude >>= 7;
    ++groups;
  }
  return groups;
}

}  // namespace

int c4_Varint::size(int32_t value) {
  // -129 becomes ~(-129) = 128, which takes two groups, plus one byte for the 0x00 marker: 3
  // bytes.
  if (value < 0) return 1 + groupCount(~uint32_t(value));
  return groupCount(uint32_t(value));
}

int c4_Varint::encode(int32_t value, uint8_t* out) {
  int n = 0;
  uint32_t magnitude = uint32_t(value);
  if (value < 0) {
    out[n++] = 0x00;
    magnitude = ~magnitude;
  }
  const int groups = groupCount(magnitude);
  // Groups go out most significant first. For 300 they are 300 >> 7 = 2 and 300 & 0x7F = 0x2C.
  for (int g = groups - 1; g >= 0; --g) {
    out[n++] = uint8_t((magnitude >> (7 * g)) & 0x7F);
  }
  // Only the final byte carries bit 7, so 0x2C becomes 0xAC.
  out[n - 1] |= 0x80;
  return n;
}

c4_Varint::Status c4_Varint::decode(const uint8_t* p, int avail, int32_t* value,
                                    int* used) {
  if (avail <= 0) return kTruncated;
  // A non-negative encoding never starts with 0x00: its first group is nonzero or, for 0, is 0x80.
  const bool negative = p[0] == 0x00;
  int i = negative ? 1 : 0;
  const int last = i + kMaxGroups;  // one past the last allowed byte
  // The 64-bit accumulator holds five 7-bit groups (35 bits) without overflow, before the range
  // check.
  uint64_t magnitude = 0;
  for (; i < avail && i < last; ++i) {
    magnitude = (magnitude << 7) | (p[i] & 0x7F);
    if (p[i] & 0x80) {
      // Capping the magnitude at 0x7FFFFFFF keeps ~m within int32_t; INT32_MIN comes from
      // ~INT32_MAX.
      if (magnitude > 0x7FFFFFFF) return kInvalid;
      const int32_t m = int32_t(magnitude);
      *value = negative ? ~m : m;
      *used = i + 1;
      return kOk;
    }
  }
  // Hitting the group limit means the encoding is too long. Running out of bytes first means the
  // encoding was cut short.
  return i >= last ? kInvalid : kTruncated;
}

c4_VarintReader::c4_VarintReader(const uint8_t* data, int size)
    : data_(data), size_(size > 0 ? size : 0), offset_(0), failed_(false) {}

int32_t c4_VarintReader::readNumber() {
  if (failed_) return 0;
  int32_t value = 0;
  int used = 0;
  // size_ - offset_ is at least 0; with no bytes left, decode returns kTruncated, which fails the
  // reader without moving offset_.
  if (c4_Varint::decode(data_ + offset_, size_ - offset_, &value, &used) !=
      c4_Varint::kOk) {
    failed_ = true;
    return 0;
  }
  offset_ += used;
  return value;
}

const uint8_t* c4_VarintReader::readBytes(int n) {
  // n is compared against the room left instead of computing offset_ + n, so a huge n such as
  // INT32_MAX cannot overflow.
  if (failed_ || n < 0 || n > size_ - offset_) {
    failed_ = true;
    return nullptr;
  }
  const uint8_t* p = data_ + offset_;
  offset_ += n;
  return p;
}
