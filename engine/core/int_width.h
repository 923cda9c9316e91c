// c4_IntWidth: the rules that tie an integer column's bit width to the
// values it holds and to its byte size in a datafile.
//
// Items of an integer column are packed at one of the widths 0, 1, 2, 4, 8,
// 16, 32 or 64 bits. The width is not stored in the datafile: a reader
// derives it from the row count r and the byte size s. For r <= 7 and
// 1 <= s <= 6 it comes from a table (a width of 0 there is a size no writer
// produces); otherwise it is floor(8 * s / r). A writer therefore sizes a
// column of 1 to 4 rows at 1, 2 or 4 bits specially, so that the table
// gives the width back:
//
//   width \ rows    1  2  3  4          rows \ bytes  1  2  3  4  5  6
//        4          6  1  2  2               1        8 16  1 32  2  4
//        2          5  5  1  1               2        4  8  1 16  2  0
//        1          3  3  4  5               3        2  4  8  1  0 16
//                                            4        2  4  0  8  1  0
//   (writer: bytes for rows at width)        5        1  2  4  0  8  0
//                                            6        1  2  4  0  0  8
//                                            7        1  2  0  4  0  0
//                                           (reader: width from size)
//
// For every row count and width, inferWidth(rows, writtenSize(rows, width))
// is width again. Every width inferWidth accepts fits its items into the
// size it was given: ceil(rows * width / 8) <= bytes.

#ifndef DORVANE_CORE_INT_WIDTH_H_
#define DORVANE_CORE_INT_WIDTH_H_

#include <cstdint>

class c4_IntWidth {
 public:
  // True for 0, 1, 2, 4, 8, 16, 32 and 64.
  static bool isWidth(int bits);

  // The accessor code of a width: its bit length (0 for 0, 1 for 1, 2 for
  // 2, 3 for 4, ..., 7 for 64). Only for widths that pass isWidth.
  static int code(int bits);

  // Narrowest width that holds a 32-bit value: 0, 1, 2 or 4 bits for 0..15
  // (unsigned), otherwise 8, 16 or 32 bits (signed). Never 64.
  static int needed(int32_t value);

  // Bytes that rows items of the given width occupy: ceil(rows * bits / 8).
  static int64_t packedSize(int64_t rows, int bits);

  // The byte size a writer gives a column: packedSize, except for 1 to 4
  // rows at 1, 2 or 4 bits, which take the writer's table above.
  static int64_t writtenSize(int64_t rows, int bits);

  // The width of a column of `rows` items held in `bytes` bytes, by the
  // reader's rules above; -1 when no width fits (a damaged size, including
  // widths above 64, negative arguments, and bytes for zero rows). Zero
  // rows in zero bytes have width 0.
  static int infer(int rows, int bytes);
};

#endif  // DORVANE_CORE_INT_WIDTH_H_
