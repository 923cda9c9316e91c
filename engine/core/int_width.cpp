// The width rules of integer columns (see int_width.h for the tables).

#include "core/int_width.h"

namespace {

// Width by rows 1..7 (first index) and bytes 1..6 (second index).
constexpr int8_t kReaderWidths[7][6] = {
    {8, 16, 1, 32, 2, 4},  //
    {4, 8, 1, 16, 2, 0},   //
    {2, 4, 8, 1, 0, 16},   //
    {2, 4, 0, 8, 1, 0},    //
    {1, 2, 4, 0, 8, 0},    //
    {1, 2, 4, 0, 0, 8},    //
    {1, 2, 0, 4, 0, 0},    //
};

// Bytes by width code 1..3 (1, 2 and 4 bits) and rows 1..4.
constexpr int8_t kWriterSizes[3][4] = {
    {3, 3, 4, 5},  // 1 bit
    {5, 5, 1, 1},  // 2 bits
    {6, 1, 2, 2},  // 4 bits
};

// Width for the values 0..15.
constexpr int8_t kSmallValueWidths[16] = {0, 1, 2, 2, 4, 4, 4, 4,
                                          4, 4, 4, 4, 4, 4, 4, 4};

}  // namespace

bool c4_IntWidth::isWidth(int bits) {
  return bits >= 0 && bits <= 64 && (bits & (bits - 1)) == 0;
}

int c4_IntWidth::code(int bits) {
  int code = 0;
  for (; bits > 0; bits >>= 1) ++code;
  return code;
}

int c4_IntWidth::needed(int32_t value) {
  if (value >= 0 && value < 16) return kSmallValueWidths[value];
  if (value < 0) value = ~value;
  return value >= 32768 ? 32 : value >= 128 ? 16 : 8;
}

int64_t c4_IntWidth::packedSize(int64_t rows, int bits) {
  return (rows * bits + 7) >> 3;
}

int64_t c4_IntWidth::writtenSize(int64_t rows, int bits) {
  if (rows >= 1 && rows <= 4 && bits >= 1 && bits <= 4 && isWidth(bits)) {
    return kWriterSizes[code(bits) - 1][rows - 1];
  }
  return packedSize(rows, bits);
}

int c4_IntWidth::infer(int rows, int bytes) {
  if (rows < 0 || bytes < 0) return -1;
  if (rows == 0) return bytes == 0 ? 0 : -1;
  if (rows <= 7 && bytes >= 1 && bytes <= 6) {
    return kReaderWidths[rows - 1][bytes - 1];
  }
  const int64_t bits = int64_t(bytes) * 8 / rows;
  return bits <= 64 && isWidth(int(bits)) ? int(bits) : -1;
}
