// Reading and writing column locations (see column_location.h).

#include "core/column_location.h"

int c4_ColumnLocation::encode(uint8_t* out) const {
  int n = c4_Varint::encode(size, out);
  if (size > 0) n += c4_Varint::encode(position, out + n);
  return n;
}

// The fields are cleared before anything is read, so any failure leaves the location empty.
bool c4_ColumnLocation::read(c4_VarintReader& cursor) {
  size = 0;
  position = 0;
  // A position is read only for a positive size, matching what encode writes. The cursor's failure
  // is checked once, after both reads.
  const int32_t n = cursor.readNumber();
  const int32_t pos = n > 0 ? cursor.readNumber() : 0;
  if (cursor.failed() || n < 0) return false;
  size = n;
  position = pos;
  return true;
}

bool c4_ColumnLocation::liesWithin(int64_t limit) const {
  // Adding in 64 bits keeps INT32_MAX + INT32_MAX from wrapping.
  return size > 0 && position > 0 && int64_t(position) + size <= limit;
}
