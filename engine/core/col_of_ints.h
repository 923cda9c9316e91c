// c4_ColOfInts: a column of integer items packed at the narrowest width that
// holds every value stored so far: 0, 1, 2, 4, 8, 16, 32 or 64 bits.
//
// Item i lies at bit offset i * width of the column's bytes (c4_ColumnData):
// widths 1, 2 and 4 are unsigned and fill bytes from the least significant
// bit; width 8 is a signed byte; widths 16, 32 and 64 are two's complement
// in the byte order of the storage's datafile, which is the reverse of the
// machine's when the strategy reports bytesFlipped. Width 0 means every item
// is zero; the column then needs no bytes.
//
// Values travel as itemBytes (4 or 8) raw bytes in the machine's order. A
// 4-byte value is judged as a 32-bit integer; storing one that does not fit
// widens the whole column once. A column never narrows by itself. Floats
// and doubles are stored as their bit patterns.
//
// Reads and writes go through one accessor per width (Get_8bit, Set_8bit,
// ...), chosen when the width changes, with no tests per item. A read
// leaves the value in an 8-byte item buffer that the next read overwrites,
// so callers copy values out before reading again.
//
// Invariants:
//   - columnSize() >= ceil(rowCount() * currentWidth() / 8), so no item
//     lies beyond the column's bytes;
//   - at widths of 16 bits and more, the gap and its slack are multiples of
//     the item size (or the gap is closed), so no item straddles a segment
//     boundary or the gap and each item is read with one load.
//
// A size read from a datafile that gives no usable width makes setRows()
// report false; the column then reads as all zero.

#ifndef DORVANE_CORE_COL_OF_INTS_H_
#define DORVANE_CORE_COL_OF_INTS_H_

#include <cstdint>

#include "core/column_data.h"

class c4_ByteBuf;

class c4_ColOfInts : public c4_ColumnData {
 public:
  // An empty column at width 0. itemBytes is 4 (int, float) or 8 (long,
  // double); any other value counts as 4.
  c4_ColOfInts(c4_ColumnHome* persist, int itemBytes);

  // Sets the number of items. For a positive count the width is derived
  // from the column's byte size, as after loading. Returns false, and
  // selects width 0, when that size gives no usable width: none by the
  // size rules, one above 32 bits for 4-byte items, or one other than 0
  // and 64 for 8-byte items. A negative count leaves no items.
  bool setRows(int count);
  int rowCount() const { return rows_; }

  int currentWidth() const { return width_; }
  int itemBytes() const { return itemBytes_; }

  // Bytes per item for widths of 8 bits and more, minus the number of bits
  // for widths 1, 2 and 4, 0 for width 0.
  int itemSize() const;

  // Reads item index into the item buffer and returns its address;
  // length becomes itemBytes(). Widths below 64 leave a 32-bit integer
  // (widths 1, 2, 4 zero-extended, 8 and 16 sign-extended).
  const uint8_t* getItem(int index, int& length) {
    (this->*getter_)(index);
    length = itemBytes_;
    return item_;
  }

  int32_t getInt(int index);
  bool setInt(int index, int32_t value);

  // Stores the value (its first itemBytes() bytes; missing bytes count as
  // zero), widening the column when it does not fit. False only when the
  // column cannot grow to the width needed.
  bool setItem(int index, const c4_ByteBuf& bytes);

  // Stores count values (itemBytes() bytes each, in the machine's order,
  // back to back at values) into the items from index on, which must
  // exist. The column widens at most once, to the width the widest value
  // needs; at full width (32 bits for 4-byte items, 64 for 8-byte ones)
  // the values are copied as they are. False (items up to the failure
  // stored) only when the column cannot grow to the width needed.
  bool setItems(int index, const uint8_t* values, int count);

  // Whether `rows` items fit the column (kMaxSize bytes) at the width it
  // has once value is stored: the current width, or the one the value
  // widens it to. What setItem and insertItems need, asked before either.
  bool canHold(int64_t rows, const c4_ByteBuf& value) const;

  // Opens count items holding the value at index. False (nothing changed)
  // when index is outside [0, rowCount()] or the column would grow too
  // large.
  bool insertItems(int index, const c4_ByteBuf& value, int count);

  // Removes count items at index. False (nothing changed) when the range
  // does not lie within the items.
  bool removeItems(int index, int count);

  // Sets the byte size to what rowCount() items of the current width need.
  // With fudge set (before the column is written to a datafile), 1 to 4
  // rows at 1, 2 or 4 bits take the writer's sizes, so that a reader gets
  // the width back from the size. Grows with zero bytes or shrinks at the
  // end. False when the size needed is beyond the largest column.
  bool fitByteSize(bool fudge);

  // Reverses the bytes of every item in place at widths 16, 32 and 64.
  void swapItems();

  // Switches the accessors to a width without converting the items. False
  // (nothing changed) for a number that is not a width.
  bool selectWidth(int bits);

  // Narrowest width for a 32-bit value (never 64); see c4_IntWidth.
  static int widthNeeded(int32_t value);
  // Width of `rows` items in `bytes` bytes, or -1; see c4_IntWidth.
  static int inferWidth(int rows, int bytes);

 private:
  using Getter = void (c4_ColOfInts::*)(int index);
  using Setter = bool (c4_ColOfInts::*)(int index, const uint8_t* value);
  // Indexed by width code: 0..7 for widths 0..64, 8..10 for 16, 32 and 64
  // bits in reversed byte order.
  static const Getter kGetters[11];
  static const Setter kSetters[11];

  // The accessors: a getter leaves item `index` in the item buffer; a
  // setter writes it from an 8-byte value and returns whether it fits.
  void Get_0b(int index);
  void Get_1bit(int index);
  void Get_2bit(int index);
  void Get_4bit(int index);
  void Get_8bit(int index);
  void Get_16bit(int index);
  void Get_32bit(int index);
  void Get_64bit(int index);
  void Get_16swap(int index);
  void Get_32swap(int index);
  void Get_64swap(int index);
  bool Set_0b(int index, const uint8_t* value);
  bool Set_1bit(int index, const uint8_t* value);
  bool Set_2bit(int index, const uint8_t* value);
  bool Set_4bit(int index, const uint8_t* value);
  bool Set_8bit(int index, const uint8_t* value);
  bool Set_16bit(int index, const uint8_t* value);
  bool Set_32bit(int index, const uint8_t* value);
  bool Set_64bit(int index, const uint8_t* value);
  bool Set_16swap(int index, const uint8_t* value);
  bool Set_32swap(int index, const uint8_t* value);
  bool Set_64swap(int index, const uint8_t* value);

  template <int kBits>
  void getPacked(int index);
  template <int kBits>
  bool setPacked(int index, const uint8_t* value);
  template <typename T, bool kSwap>
  void getWide(int index);
  template <typename T, bool kSwap>
  bool setWide(int index, const uint8_t* value);

  void putInt32(int32_t value);
  // An 8-byte value from a caller's bytes (a 4-byte value sign-extended).
  void normalize(const c4_ByteBuf& bytes, uint8_t* value) const;
  bool bytesFlipped() const;

  bool storeValue(int index, const uint8_t* value);
  bool widen(int bits);
  void shiftItems(int index, int count);
  void shiftPackedItems(int index, int count);
  void keepItemsAligned();
  // The invariants of the header hold.
  bool itemsFit() const;

  Getter getter_;
  Setter setter_;
  alignas(8) uint8_t item_[8];
  int width_;
  int itemBytes_;
  int rows_;
};

#endif  // DORVANE_CORE_COL_OF_INTS_H_
