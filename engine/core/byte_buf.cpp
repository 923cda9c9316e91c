// c4_ByteBuf: borrowed or owned byte ranges with a 16-byte inline area.

#include "core/byte_buf.h"

#include <algorithm>
#include <cstring>

c4_ByteBuf::c4_ByteBuf() : data_(nullptr), size_(0), owned_(false) {}

c4_ByteBuf::c4_ByteBuf(const void* data, int size)
    : data_(static_cast<const uint8_t*>(data)),
      size_(data != nullptr && size > 0 ? size : 0),
      owned_(false) {}

// After borrowing, size_ has already been checked, so setBuffer swaps in inline or owned storage
// and copies from the caller's data; a negative size copies nothing.
c4_ByteBuf::c4_ByteBuf(const void* data, int size, bool copy)
    : c4_ByteBuf(data, size) {
  if (copy && size_ > 0) std::memcpy(setBuffer(size_), data, size_);
}

c4_ByteBuf::c4_ByteBuf(const c4_ByteBuf& other) : c4_ByteBuf() {
  copyFrom(other);
}

// Starting empty means the moved-from buffer is left empty after the swap.
c4_ByteBuf::c4_ByteBuf(c4_ByteBuf&& other) noexcept : c4_ByteBuf() {
  swap(other);
}

c4_ByteBuf::~c4_ByteBuf() { freeOwned(); }

c4_ByteBuf& c4_ByteBuf::operator=(const c4_ByteBuf& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

c4_ByteBuf& c4_ByteBuf::operator=(c4_ByteBuf&& other) noexcept {
  if (this == &other) return *this;
  // Takes other's range over (copying inline bytes) and leaves it empty:
  // cheaper than a swap, which also moves this buffer's inline area.
  freeOwned();
  // Inline bytes are copied rather than pointed at, because data_ must never point into another
  // buffer's inline area.
  if (other.isInline()) {
    std::memcpy(inline_, other.inline_, static_cast<size_t>(other.size_));
    data_ = inline_;
  } else {
    data_ = other.data_;
  }
  size_ = other.size_;
  owned_ = other.owned_;
  // Clearing owned_ keeps other's destructor from freeing a block this buffer now holds.
  other.data_ = nullptr;
  other.size_ = 0;
  other.owned_ = false;
  return *this;
}

void c4_ByteBuf::freeOwned() {
  if (owned_) delete[] data_;
  owned_ = false;
}

void c4_ByteBuf::copyFrom(const c4_ByteBuf& other) {
  // Bytes the source holds itself are copied; a borrowed range is shared by address, so it stays
  // valid only as long as the source's memory.
  if (other.owned_ || other.isInline()) {
    uint8_t* bytes = setBuffer(other.size_);
    if (other.size_ > 0) std::memcpy(bytes, other.data_, other.size_);
    return;
  }
  freeOwned();
  data_ = other.data_;
  size_ = other.size_;
}

uint8_t* c4_ByteBuf::setBuffer(int n) {
  freeOwned();
  size_ = n > 0 ? n : 0;
  // For example, 16 bytes fit inline, while 17 bytes need a heap block.
  if (size_ <= kInlineSize) {
    data_ = inline_;
    return inline_;
  }
  uint8_t* block = new uint8_t[size_];
  data_ = block;
  owned_ = true;
  return block;
}

uint8_t* c4_ByteBuf::setBufferClear(int n) {
  uint8_t* bytes = setBuffer(n);
  // Uses size_, not n, so a negative n clears nothing.
  std::memset(bytes, 0, size_);
  return bytes;
}

void c4_ByteBuf::swap(c4_ByteBuf& other) noexcept {
  const bool thisInline = isInline();
  const bool otherInline = other.isInline();
  std::swap(inline_, other.inline_);
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(owned_, other.owned_);
  // std::swap exchanges the inline arrays. A data_ that pointed at the old inline area is
  // redirected to the inline area that now holds those bytes.
  if (thisInline) other.data_ = other.inline_;
  if (otherInline) data_ = inline_;
}

bool operator==(const c4_ByteBuf& a, const c4_ByteBuf& b) {
  if (a.size_ != b.size_) return false;
  // An empty or shared range is equal without memcmp, so a null data_ is never read.
  if (a.data_ == b.data_ || a.size_ == 0) return true;
  return std::memcmp(a.data_, b.data_, a.size_) == 0;
}

bool c4_ByteBuf::isAllZero() const {
  return std::all_of(data_, data_ + size_, [](uint8_t b) { return b == 0; });
}
