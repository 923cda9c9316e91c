// c4_ValueTypes: what each type code means for cell values as they travel
// in byte buffers: the size of the default (cleared) value and the
// ordering of two values.
//
//   code  value bytes                      default        ordering
//   I     4, machine order                 4 zero bytes   signed
//   L     8, machine order                 8 zero bytes   signed
//   F     4-byte IEEE float                4 zero bytes   equal 0, smaller -1,
//   D     8-byte IEEE double               8 zero bytes     else 1 (NaN last)
//   S     characters and a NUL             one NUL byte   ASCII case-folded,
//                                                           up to the NUL
//   B, M  any bytes                        no bytes       bytewise, then
//                                                           shorter first
//   V     address of the subview sequence  all zero       row by row
//   other                                  no bytes       all equal
//
// A subview value holds the address of the nested c4_Sequence, so it is
// pointer-sized (8 bytes on 64-bit machines); all zero means no subview,
// which orders as an empty view.
//
// Values are read only within their buffer's size: a short or unterminated
// buffer orders as if padded with zero bytes.

#ifndef DORVANE_CORE_VALUE_TYPES_H_
#define DORVANE_CORE_VALUE_TYPES_H_

#include "core/byte_buf.h"

class c4_Handler;
class c4_Sequence;

class c4_ValueTypes {
 public:
  static constexpr int kSubviewSize = static_cast<int>(sizeof(c4_Sequence*));

  static int defaultValueSize(char type);
  // Makes buf borrow the type's default value from a shared area of zeros.
  static void clearedValue(char type, c4_ByteBuf& buf);
  // Negative when a orders before b, 0 when equal, positive after.
  static int compareValues(char type, const c4_ByteBuf& a, const c4_ByteBuf& b);
  // The same ordering on raw ranges (sizes of 0 or less read as empty).
  static int compareRaw(char type, const void* a, int sizeA, const void* b,
                        int sizeB);
  // The ordering of the handler's value at row against value, by the
  // handler's type, reading the row's value in place (no copies). value
  // must not lie in the handler's scratch area: an owned copy, or a value
  // of another column. This is c4_Handler::compareValue without its
  // defensive copies, for loops that already hold such a value.
  static int compareItem(c4_Handler& handler, int row, const c4_ByteBuf& value);

  // A subview value naming seq (null for none), held inline in the buffer.
  static c4_ByteBuf subviewValue(c4_Sequence* seq);
  // The sequence a subview value names, or null.
  static c4_Sequence* subviewOf(const c4_ByteBuf& value);
};

#endif  // DORVANE_CORE_VALUE_TYPES_H_
