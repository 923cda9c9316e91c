// c4_ColumnLocation: where a column's bytes lie, as written in structure.
//
// A column is the contiguous byte range [position, position + size). Its
// location is written as the number size, followed, only when size > 0, by
// the number position. Size 0 is an empty column (no position follows). A
// positive position is an offset from the datafile's header; a negative
// position ~k names difference k of a commit-aside log.

#ifndef DORVANE_CORE_COLUMN_LOCATION_H_
#define DORVANE_CORE_COLUMN_LOCATION_H_

#include <cstdint>

#include "core/varint.h"

struct c4_ColumnLocation {
  int32_t size = 0;
  int32_t position = 0;

  // Writes the location to out, which has room for 2 * c4_Varint::kMaxBytes
  // bytes; returns the number of bytes written.
  int encode(uint8_t* out) const;

  // Reads a location from the cursor. False (and the location left empty)
  // when the cursor fails or the size is negative.
  bool read(c4_VarintReader& cursor);

  // The column lies in the datafile's own bytes, wholly inside
  // [1, limit): a positive position and size, and no overflow.
  bool liesWithin(int64_t limit) const;
};

#endif  // DORVANE_CORE_COLUMN_LOCATION_H_
