// c4_ValueTypes: default values and ordering of cell values by type code.

#include "core/value_types.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/sequence.h"
#include "core/text_compare.h"

namespace {

const uint8_t kZeros[16] = {};

// Copies up to sizeof(T) bytes of buf into a zeroed T.
template <typename T>
T loadValue(const c4_ByteBuf& buf) {
  T value{};
  const size_t n = std::min(sizeof(T), static_cast<size_t>(buf.size()));
  if (n > 0) std::memcpy(&value, buf.data(), n);
  return value;
}

template <typename T>
int compareNumbers(T a, T b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;  // a NaN on either side orders after
}

int compareBytes(const c4_ByteBuf& a, const c4_ByteBuf& b) {
  const int common = std::min(a.size(), b.size());
  if (common > 0) {
    const int d = std::memcmp(a.data(), b.data(), static_cast<size_t>(common));
    if (d != 0) return d;
  }
  return compareNumbers(a.size(), b.size());
}

int compareTexts(const c4_ByteBuf& a, const c4_ByteBuf& b) {
  return c4_compareNoCase(reinterpret_cast<const char*>(a.data()), a.size(),
                          reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace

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
  buf = c4_ByteBuf(kZeros, defaultValueSize(type));
}

int c4_ValueTypes::compareValues(char type, const c4_ByteBuf& a,
                                 const c4_ByteBuf& b) {
  switch (type) {
    case 'I':
      return compareNumbers(loadValue<int32_t>(a), loadValue<int32_t>(b));
    case 'L':
      return compareNumbers(loadValue<int64_t>(a), loadValue<int64_t>(b));
    case 'F':
      return compareNumbers(loadValue<float>(a), loadValue<float>(b));
    case 'D':
      return compareNumbers(loadValue<double>(a), loadValue<double>(b));
    case 'S':
      return compareTexts(a, b);
    case 'B':
    case 'M':
      return compareBytes(a, b);
    case 'V':
      return c4_Sequence::compareViews(subviewOf(a), subviewOf(b));
    default:
      return 0;
  }
}

c4_ByteBuf c4_ValueTypes::subviewValue(c4_Sequence* seq) {
  c4_ByteBuf value;
  std::memcpy(value.setBuffer(kSubviewSize), &seq, sizeof seq);
  return value;
}

c4_Sequence* c4_ValueTypes::subviewOf(const c4_ByteBuf& value) {
  if (value.size() != kSubviewSize) return nullptr;
  return loadValue<c4_Sequence*>(value);
}
