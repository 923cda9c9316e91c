// Adaptive integer columns: the per-width accessors, widening and the
// shifting of items (see col_of_ints.h).

#include "core/col_of_ints.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/byte_buf.h"
#include "core/check.h"
#include "core/column_home.h"
#include "core/int_width.h"
#include "core/strategy.h"

namespace {

// Used only by the swap accessors, which the strategy selects when it reports bytesFlipped, to
// store 16-, 32- and 64-bit items in reversed byte order.
inline uint16_t swapBytes(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t swapBytes(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t swapBytes(uint64_t v) { return __builtin_bswap64(v); }

// Reads through memcpy, so item bytes at any offset and any alignment can be read.
inline int32_t loadInt32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Makes bytes 4..7 of an 8-byte value the sign extension of the 32-bit
// integer in bytes 0..3.
inline void signFill(uint8_t* value) {
  std::memset(value + 4, loadInt32(value) < 0 ? 0xFF : 0x00, 4);
}

}  // namespace

// Indexed by the width code from c4_IntWidth::code: 0, 1, 2, 4 and 8 bits sit at 0 to 4, and 16,
// 32 and 64 bits at 5 to 7. Each swap entry sits three places after its plain one, which the +3 in
// selectWidth relies on.
const c4_ColOfInts::Getter c4_ColOfInts::kGetters[11] = {
    &c4_ColOfInts::Get_0b,     &c4_ColOfInts::Get_1bit,
    &c4_ColOfInts::Get_2bit,   &c4_ColOfInts::Get_4bit,
    &c4_ColOfInts::Get_8bit,   &c4_ColOfInts::Get_16bit,
    &c4_ColOfInts::Get_32bit,  &c4_ColOfInts::Get_64bit,
    &c4_ColOfInts::Get_16swap, &c4_ColOfInts::Get_32swap,
    &c4_ColOfInts::Get_64swap,
};

// Same order as kGetters. Every setter writes the low bits of the value and returns whether the
// value fitted the current width.
const c4_ColOfInts::Setter c4_ColOfInts::kSetters[11] = {
    &c4_ColOfInts::Set_0b,     &c4_ColOfInts::Set_1bit,
    &c4_ColOfInts::Set_2bit,   &c4_ColOfInts::Set_4bit,
    &c4_ColOfInts::Set_8bit,   &c4_ColOfInts::Set_16bit,
    &c4_ColOfInts::Set_32bit,  &c4_ColOfInts::Set_64bit,
    &c4_ColOfInts::Set_16swap, &c4_ColOfInts::Set_32swap,
    &c4_ColOfInts::Set_64swap,
};

// Any itemBytes other than 8 becomes 4. A new column has width 0: no bytes are needed, and every
// item reads as zero.
c4_ColOfInts::c4_ColOfInts(c4_ColumnHome* persist, int itemBytes)
    : c4_ColumnData(persist),
      getter_(nullptr),
      setter_(nullptr),
      item_(),
      width_(0),
      itemBytes_(itemBytes == 8 ? 8 : 4),
      rows_(0) {
  selectWidth(0);
}

// --- Width ---

int c4_ColOfInts::widthNeeded(int32_t value) {
  return c4_IntWidth::needed(value);
}

int c4_ColOfInts::inferWidth(int rows, int bytes) {
  return c4_IntWidth::infer(rows, bytes);
}

// With no home or no strategy, items are kept in native order.
bool c4_ColOfInts::bytesFlipped() const {
  c4_Strategy* strategy =
      persist() != nullptr ? persist()->strategy() : nullptr;
  return strategy != nullptr && strategy->bytesFlipped;
}

// A bits value that is not a width returns false and leaves the accessors and the width unchanged.
bool c4_ColOfInts::selectWidth(int bits) {
  if (!c4_IntWidth::isWidth(bits)) return false;
  int code = c4_IntWidth::code(bits);
  // Items of 0 to 8 bits are single bytes or parts of bytes, so only 16, 32 and 64 bits have a
  // byte order.
  if (bits >= 16 && bytesFlipped()) code += 3;
  getter_ = kGetters[code];
  setter_ = kSetters[code];
  width_ = bits;
  keepItemsAligned();
  return true;
}

void c4_ColOfInts::keepItemsAligned() {
  if (width_ < 16 || slackBytes() == 0) return;
  // The item size n = width/8 is a power of two, so ORing the two values and masking with n-1
  // tests both for being multiples of n. With width 32 and a gap at offset 6, the result is 6 & 3
  // = 2, so the gap is closed.
  const int misaligned = (gapOffset() | slackBytes()) & ((width_ >> 3) - 1);
  if (misaligned != 0) closeGap();
}

// A negative count stores 0 rows and returns false. A count of 0 returns true and keeps the width.
// Otherwise the width is inferred from the byte size. An 8-byte column accepts only 0 or 64 bits
// and a 4-byte column at most 32. Any other result falls back to width 0 and returns false.
bool c4_ColOfInts::setRows(int count) {
  rows_ = std::max(count, 0);
  if (count <= 0) return count == 0;
  const int bits = c4_IntWidth::infer(count, columnSize());
  const bool usable =
      bits >= 0 && (itemBytes_ == 8 ? bits == 0 || bits == 64 : bits <= 32);
  selectWidth(usable ? bits : 0);
  DORVANE_ASSERT(itemsFit());
  return usable;
}

int c4_ColOfInts::itemSize() const {
  // Gives the byte count for widths of 8 bits and up, and minus the bit width below that: 4 bits
  // gives -4, and width 0 gives 0.
  return width_ >= 8 ? width_ >> 3 : -width_;
}

// With fudge set, the target size is writtenSize rather than packedSize. The column grows or
// shrinks at its tail. A size above kMaxSize returns false and leaves the bytes untouched.
bool c4_ColOfInts::fitByteSize(bool fudge) {
  const int64_t needed = fudge ? c4_IntWidth::writtenSize(rows_, width_)
                               : c4_IntWidth::packedSize(rows_, width_);
  if (needed > kMaxSize) return false;
  const int size = columnSize();
  if (needed > size) {
    insertBytes(size, int(needed) - size, true);
  } else if (needed < size) {
    removeBytes(int(needed), size - int(needed));
  }
  keepItemsAligned();
  DORVANE_ASSERT(itemsFit());
  return true;
}

// --- Values ---

void c4_ColOfInts::putInt32(int32_t value) {
  // Fills only bytes 0..3 of item_; the bytes above keep whatever was there before.
  std::memcpy(item_, &value, sizeof value);
}

// A short buffer is zero-padded, and bytes past itemBytes_ are ignored. For 4-byte items, the low
// four bytes are then sign-extended, so -1 becomes eight 0xFF bytes.
void c4_ColOfInts::normalize(const c4_ByteBuf& bytes, uint8_t* value) const {
  std::memset(value, 0, 8);
  const int n = std::min(bytes.size(), itemBytes_);
  if (n > 0) std::memcpy(value, bytes.data(), n);
  if (itemBytes_ == 4) signFill(value);
}

// Whatever the width, this returns the first four bytes the getter left in item_.
int32_t c4_ColOfInts::getInt(int index) {
  (this->*getter_)(index);
  return loadInt32(item_);
}

// Sign extension gives the 64-bit setters a full 8-byte value.
bool c4_ColOfInts::setInt(int index, int32_t value) {
  alignas(8) uint8_t bytes[8];
  std::memcpy(bytes, &value, sizeof value);
  signFill(bytes);
  return storeValue(index, bytes);
}

bool c4_ColOfInts::setItem(int index, const c4_ByteBuf& bytes) {
  alignas(8) uint8_t value[8];
  normalize(bytes, value);
  return storeValue(index, value);
}

// values holds count items of itemBytes_ bytes each. The scan stops once a value needs the full
// item width. An 8-byte value counts as either 0 or 64 bits.
bool c4_ColOfInts::setItems(int index, const uint8_t* values, int count) {
  if (count <= 0) return true;
  // The widest value goes in first, so that the column widens once.
  int widest = 0;
  int widestBits = 0;
  for (int k = 0; k < count && widestBits < 8 * itemBytes_; ++k) {
    const uint8_t* value = values + k * itemBytes_;
    const int bits =
        itemBytes_ == 8
            ? (std::all_of(value, value + 8, [](uint8_t b) { return b == 0; })
                   ? 0
                   : 64)
            : c4_IntWidth::needed(loadInt32(value));
    if (bits > widestBits) {
      widest = k;
      widestBits = bits;
    }
  }
  // At width 0, every item already reads as zero, so nothing is written.
  if (widestBits == 0 && width_ == 0) return true;  // zeros stay zeros
  alignas(8) uint8_t item[8] = {};
  std::memcpy(item, values + widest * itemBytes_, size_t(itemBytes_));
  if (itemBytes_ == 4) signFill(item);
  if (!storeValue(index + widest, item)) return false;
  // At full width in native order, the stored bytes equal the input, so one writeRange replaces
  // the per-item stores; the widest item ends up written twice, which does no harm.
  if (width_ == 8 * itemBytes_ && !bytesFlipped()) {
    return writeRange(index * itemBytes_,
                      c4_ByteBuf(values, count * itemBytes_));
  }
  for (int k = 0; k < count; ++k) {
    std::memcpy(item, values + k * itemBytes_, size_t(itemBytes_));
    if (itemBytes_ == 4) signFill(item);
    if (!storeValue(index + k, item)) return false;
  }
  return true;
}

// Works on a copy and leaves the column unchanged. It takes the wider of the current width and the
// width the value needs, then asks whether rows items at that width stay within kMaxSize.
bool c4_ColOfInts::canHold(int64_t rows, const c4_ByteBuf& value) const {
  alignas(8) uint8_t bytes[8];
  normalize(value, bytes);
  int bits = width_;
  if (itemBytes_ == 4) {
    bits = std::max(bits, c4_IntWidth::needed(loadInt32(bytes)));
  } else if (!std::all_of(bytes, bytes + 8, [](uint8_t b) { return b == 0; })) {
    bits = 64;
  }
  return rows >= 0 && rows <= INT_MAX &&
         c4_IntWidth::packedSize(rows, bits) <= kMaxSize;
}

// The setter has already written the truncated bits. When it reports a misfit, the column is
// widened and the value is written again. A widen that fails returns false.
bool c4_ColOfInts::storeValue(int index, const uint8_t* value) {
  if ((this->*setter_)(index, value)) return true;
  // An 8-byte value that does not fit needs all 64 bits; judging it by its
  // first 4 bytes alone would drop its upper half.
  const int bits = itemBytes_ == 8 ? 64 : c4_IntWidth::needed(loadInt32(value));
  if (bits <= width_) return true;
  if (!widen(bits)) return false;
  (this->*setter_)(index, value);
  return true;
}

bool c4_ColOfInts::widen(int bits) {
  const int64_t needed = c4_IntWidth::packedSize(rows_, bits);
  if (needed > kMaxSize) return false;
  // From width 0, no existing bits need keeping, so the bytes are replaced with needed fresh
  // bytes.
  if (width_ == 0) {
    // Every item is zero and any bytes present hold nothing: start over
    // from zero bytes at the new width.
    removeBytes(0, columnSize());
    insertBytes(0, int(needed), true);
    selectWidth(bits);
    DORVANE_ASSERT(itemsFit());
    return true;
  }
  // Grows the column first, so the new width has room for all rows_ items before any is rewritten.
  if (columnSize() < needed) {
    insertBytes(columnSize(), int(needed) - columnSize(), true);
  }
  const int oldWidth = width_;
  const Getter oldGetter = getter_;
  selectWidth(bits);  // closes a gap that new items would straddle
  // From the last item down: a wider item never overwrites one not yet read.
  for (int i = rows_ - 1; i >= 0; --i) {
    (this->*oldGetter)(i);
    // Getters for widths under 64 set only the low four bytes, so the upper half must be rebuilt
    // before a 64-bit setter copies all eight.
    if (oldWidth < 64) signFill(item_);
    (this->*setter_)(i, item_);
  }
  // Trims any bytes beyond the packed size at the new width.
  fitByteSize(false);
  return true;
}

// --- Inserting and removing items ---

bool c4_ColOfInts::insertItems(int index, const c4_ByteBuf& value, int count) {
  // The last test keeps rows_ + count from overflowing int.
  if (index < 0 || index > rows_ || count < 0 || count > INT_MAX - rows_) {
    return false;
  }
  if (count == 0) return true;
  if (c4_IntWidth::packedSize(int64_t(rows_) + count, width_) > kMaxSize) {
    return false;
  }
  alignas(8) uint8_t bytes[8];
  normalize(value, bytes);
  // The code relies on the opened items reading as zero, so a zero value needs no stores.
  // Otherwise the first store may widen the column, and the later stores then fit.
  const bool zero =
      std::all_of(bytes, bytes + 8, [](uint8_t b) { return b == 0; });
  shiftItems(index, count);
  if (!zero) {
    for (int i = index; i < index + count; ++i) storeValue(i, bytes);
  }
  return true;
}

bool c4_ColOfInts::removeItems(int index, int count) {
  // The sum is taken in 64 bits so that index + count cannot overflow.
  if (index < 0 || count < 0 || int64_t(index) + count > rows_) return false;
  if (count > 0) shiftItems(index, -count);
  return true;
}

// Opening items allocates; when that fails, the items are as they were.
void c4_ColOfInts::shiftItems(int index, int count) {
  // rows_ changes first because shiftPackedItems and fitByteSize use the new count. The catch
  // block restores it before rethrowing.
  rows_ += count;
  try {
    // Widths of 8 bits and up move whole item bytes, while packed widths move bit fields. At width
    // 0 only the count changes.
    if (width_ >= 8) {
      const int n = width_ >> 3;
      if (count > 0) {
        insertBytes(index * n, count * n, true);
      } else {
        removeBytes(index * n, -count * n);
      }
      keepItemsAligned();
    } else if (width_ > 0) {
      shiftPackedItems(index, count);
    }
  } catch (...) {
    rows_ -= count;
    throw;
  }
  DORVANE_ASSERT(itemsFit());
}

// The shift is read from the code table: width 2 gives 8/2 = 4, code 3, shift 2, k = 4. Inserting
// 3 items at index 5 opens m = 1 byte at byte 1 and carries item 4 into its slot 0, which opens
// items 5..8. index then becomes 8 and count becomes -1, and the removal loop pulls every later
// item down one place.
void c4_ColOfInts::shiftPackedItems(int index, int count) {
  // k = 8 / width items share a byte; k = 1 << shift.
  const int shift = c4_IntWidth::code(8 / width_) - 1;
  const int k = 1 << shift;
  if (count > 0) {
    // Open whole bytes, then move the items in front of index that shared
    // its byte into the first new byte. That opens m * k >= count items;
    // the surplus is closed below by moving the later items down.
    const int m = (count + k - 1) >> shift;
    const int at = index >> shift;
    insertBytes(at, m, true);
    const int inFront = index & (k - 1);
    if (inFront > 0) {
      const uint8_t mask = uint8_t((1 << (inFront * width_)) - 1);
      uint8_t* old = writablePtr(at + m);
      const uint8_t moved = *old & mask;
      *old = uint8_t(*old & ~mask);
      uint8_t* first = writablePtr(at);
      *first = uint8_t((*first & ~mask) | moved);
    }
    index += count;
    count -= m << shift;
  }
  if (count < 0) {
    for (int i = index; i < rows_; ++i) {
      (this->*getter_)(i - count);
      (this->*setter_)(i, item_);
    }
  }
  // Trims or adds tail bytes so the size matches the new rows_.
  fitByteSize(false);
}

// Holds when the bytes cover every item, and no gap or slack would split a 16-, 32- or 64-bit
// item.
bool c4_ColOfInts::itemsFit() const {
  if (columnSize() < c4_IntWidth::packedSize(rows_, width_)) return false;
  const int misaligned =
      width_ >= 16 ? (gapOffset() | slackBytes()) & ((width_ >> 3) - 1) : 0;
  return slackBytes() == 0 || misaligned == 0;
}

// Reverses each item's bytes in place, converting the stored data between the two byte orders.
// Packed and 8-bit items have no byte order.
void c4_ColOfInts::swapItems() {
  if (width_ < 16) return;
  const int n = width_ >> 3;
  for (int i = 0; i < rows_; ++i) {
    uint8_t* item = writablePtr(i * n);
    std::reverse(item, item + n);
  }
}

// --- Accessors ---

template <int kBits>
void c4_ColOfInts::getPacked(int index) {
  // Item i lives in byte i/kPerByte at bit offset (i%kPerByte)*kBits, low bits first. At 2 bits,
  // index 5 is in byte 1 at shift 2. The value read is unsigned, 0..2^kBits-1.
  constexpr unsigned kPerByte = 8 / kBits;
  const unsigned i = unsigned(index);
  const uint8_t byte = *readPtr(int(i / kPerByte));
  putInt32((byte >> ((i % kPerByte) * kBits)) & ((1 << kBits) - 1));
}

template <int kBits>
bool c4_ColOfInts::setPacked(int index, const uint8_t* value) {
  constexpr unsigned kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  const unsigned i = unsigned(index);
  const uint32_t v = uint32_t(loadInt32(value));
  const unsigned shift = (i % kPerByte) * kBits;
  uint8_t* byte = writablePtr(int(i / kPerByte));
  *byte = uint8_t((*byte & ~(kMask << shift)) | ((v & kMask) << shift));
  // Compared as unsigned, so any negative value fails: -1 becomes 0xFFFFFFFF, which exceeds the
  // mask.
  return v <= kMask;
}

template <typename T, bool kSwap>
void c4_ColOfInts::getWide(int index) {
  T v;
  std::memcpy(&v, readPtr(index * int(sizeof(T))), sizeof(T));
  // The swap undoes the stored order before the value is widened.
  if (kSwap) v = swapBytes(v);
  if constexpr (sizeof(T) == 8) {
    std::memcpy(item_, &v, 8);
  } else if constexpr (sizeof(T) == 2) {
    // 16-bit items are signed: 0xFFFF reads as -1.
    putInt32(int16_t(v));
  } else {
    putInt32(int32_t(v));
  }
}

template <typename T, bool kSwap>
bool c4_ColOfInts::setWide(int index, const uint8_t* value) {
  T v;
  bool fits = true;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&v, value, 8);
  } else {
    const int32_t x = loadInt32(value);
    v = T(x);
    // Only the 16-bit case can lose bits. A 32-bit store of an int32 always fits, and a 64-bit
    // store copies all eight bytes.
    if constexpr (sizeof(T) == 2) fits = x == int16_t(v);
  }
  if (kSwap) v = swapBytes(v);
  std::memcpy(writablePtr(index * int(sizeof(T))), &v, sizeof(T));
  return fits;
}

// Clears all 8 bytes, so callers that read 64 bits also see zero.
void c4_ColOfInts::Get_0b(int) { std::memset(item_, 0, sizeof item_); }
void c4_ColOfInts::Get_1bit(int index) { getPacked<1>(index); }
void c4_ColOfInts::Get_2bit(int index) { getPacked<2>(index); }
void c4_ColOfInts::Get_4bit(int index) { getPacked<4>(index); }
void c4_ColOfInts::Get_8bit(int index) { putInt32(int8_t(*readPtr(index))); }
void c4_ColOfInts::Get_16bit(int index) { getWide<uint16_t, false>(index); }
void c4_ColOfInts::Get_32bit(int index) { getWide<uint32_t, false>(index); }
void c4_ColOfInts::Get_64bit(int index) { getWide<uint64_t, false>(index); }
void c4_ColOfInts::Get_16swap(int index) { getWide<uint16_t, true>(index); }
void c4_ColOfInts::Get_32swap(int index) { getWide<uint32_t, true>(index); }
void c4_ColOfInts::Get_64swap(int index) { getWide<uint64_t, true>(index); }

// Writes nothing; the value fits only when all of its itemBytes_ bytes are zero.
bool c4_ColOfInts::Set_0b(int, const uint8_t* value) {
  return std::all_of(value, value + itemBytes_,
                     [](uint8_t b) { return b == 0; });
}
bool c4_ColOfInts::Set_1bit(int index, const uint8_t* value) {
  return setPacked<1>(index, value);
}
bool c4_ColOfInts::Set_2bit(int index, const uint8_t* value) {
  return setPacked<2>(index, value);
}
bool c4_ColOfInts::Set_4bit(int index, const uint8_t* value) {
  return setPacked<4>(index, value);
}
bool c4_ColOfInts::Set_8bit(int index, const uint8_t* value) {
  const int32_t x = loadInt32(value);
  *writablePtr(index) = uint8_t(x);
  // Fits when x is within -128..127.
  return x == int8_t(x);
}
bool c4_ColOfInts::Set_16bit(int index, const uint8_t* value) {
  return setWide<uint16_t, false>(index, value);
}
bool c4_ColOfInts::Set_32bit(int index, const uint8_t* value) {
  return setWide<uint32_t, false>(index, value);
}
bool c4_ColOfInts::Set_64bit(int index, const uint8_t* value) {
  return setWide<uint64_t, false>(index, value);
}
bool c4_ColOfInts::Set_16swap(int index, const uint8_t* value) {
  return setWide<uint16_t, true>(index, value);
}
bool c4_ColOfInts::Set_32swap(int index, const uint8_t* value) {
  return setWide<uint32_t, true>(index, value);
}
bool c4_ColOfInts::Set_64swap(int index, const uint8_t* value) {
  return setWide<uint64_t, true>(index, value);
}
