// c4_ValueTypes: default values and ordering of cell values by type code.

#include "core/value_types.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/handler.h"
#include "core/sequence.h"
#include "core/text_compare.h"

namespace {

// Source bytes for every default value. It must stay at least as long as the largest size
// defaultValueSize returns: 8, or the pointer size for V.
const uint8_t kZeros[16] = {};

// Copies up to sizeof(T) bytes of a range into a zeroed T: a short range
// reads as if padded with zero bytes.
template <typename T>
T loadValue(const void* bytes, int size) {
  // Zero-initialised first, so the bytes a short range lacks stay zero. On a little-endian
  // machine, loadValue<int32_t> of the two bytes 05 00 gives 5.
  T value{};
  if (size >= static_cast<int>(sizeof(T))) {
    std::memcpy(&value, bytes, sizeof(T));
  } else if (size > 0) {
    std::memcpy(&value, bytes, static_cast<size_t>(size));
  }
  return value;
}

template <typename T>
int compareNumbers(T a, T b) {
  // Equality is tested first, so -0.0 and 0.0 give 0. A NaN makes both tests false, so the result
  // is 1 whichever side it is on.
  if (a == b) return 0;
  return a < b ? -1 : 1;  // a NaN on either side orders after
}

template <typename T>
int compareLoaded(const void* a, int sizeA, const void* b, int sizeB) {
  return compareNumbers(loadValue<T>(a, sizeA), loadValue<T>(b, sizeB));
}

int compareBytes(const void* a, int sizeA, const void* b, int sizeB) {
  // The common prefix decides first, then length. "ab" against "abc" has an equal two-byte prefix,
  // so 2 < 3 gives -1. "b" against "abc" is decided by 'b' > 'a' alone.
  const int common = std::min(sizeA, sizeB);
  if (common > 0) {
    const int d = std::memcmp(a, b, static_cast<size_t>(common));
    if (d != 0) return d;
  }
  return compareNumbers(sizeA, sizeB);
}

int compareTexts(const void* a, int sizeA, const void* b, int sizeB) {
  return c4_compareNoCase(static_cast<const char*>(a), sizeA,
                          static_cast<const char*>(b), sizeB);
}

c4_Sequence* subviewAt(const void* bytes, int size) {
  // Only a range of exactly pointer size names a sequence. An empty or odd-sized value reaches
  // compareViews as null.
  if (size != c4_ValueTypes::kSubviewSize) return nullptr;
  return loadValue<c4_Sequence*>(bytes, size);
}

}  // namespace

// B, M and unknown codes have an empty default. S needs one byte, for the terminating NUL.
int c4_ValueTypes::defaultValueSize(char type) {
  switch (type) {
    case 'D':
    case 'L':
      return 8;
    case 'F':
    case 'I':
      return 4;
    case 'V':
      return kSubviewSize;
    case 'S':
      return 1;
    default:
      return 0;
  }
}

void c4_ValueTypes::clearedValue(char type, c4_ByteBuf& buf) {
  // The size comes from defaultValueSize, so an unknown type gets an empty buffer.
  buf = c4_ByteBuf(kZeros, defaultValueSize(type));
}

int c4_ValueTypes::compareValues(char type, const c4_ByteBuf& a,
                                 const c4_ByteBuf& b) {
  return compareRaw(type, a.data(), a.size(), b.data(), b.size());
}

int c4_ValueTypes::compareRaw(char type, const void* a, int sizeA,
                              const void* b, int sizeB) {
  // A negative size is clamped to 0, so the loads copy nothing and compareBytes skips memcmp.
  sizeA = std::max(sizeA, 0);
  sizeB = std::max(sizeB, 0);
  switch (type) {
    case 'I':
      return compareLoaded<int32_t>(a, sizeA, b, sizeB);
    case 'L':
      return compareLoaded<int64_t>(a, sizeA, b, sizeB);
    case 'F':
      return compareLoaded<float>(a, sizeA, b, sizeB);
    case 'D':
      return compareLoaded<double>(a, sizeA, b, sizeB);
    case 'S':
      return compareTexts(a, sizeA, b, sizeB);
    case 'B':
    case 'M':
      return compareBytes(a, sizeA, b, sizeB);
    case 'V':
      return c4_Sequence::compareViews(subviewAt(a, sizeA),
                                       subviewAt(b, sizeB));
    default:
      // Every pair of values of an unknown type compares equal.
      return 0;
  }
}

int c4_ValueTypes::compareItem(c4_Handler& handler, int row,
                               const c4_ByteBuf& value) {
  int size = 0;
  // getItem sets size to the item's byte count. The returned bytes are compared in place and not
  // copied.
  const void* own = handler.getItem(row, size);
  return compareRaw(handler.property().typeCode(), own, size, value.data(),
                    value.size());
}

c4_ByteBuf c4_ValueTypes::subviewValue(c4_Sequence* seq) {
  c4_ByteBuf value;
  // The pointer's own bytes fill the buffer, so a null seq yields the bytes of a null pointer,
  // which subviewOf reads back as null.
  std::memcpy(value.setBuffer(kSubviewSize), &seq, sizeof seq);
  return value;
}

c4_Sequence* c4_ValueTypes::subviewOf(const c4_ByteBuf& value) {
  return subviewAt(value.data(), value.size());
}
