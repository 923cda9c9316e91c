// c4_RawArray: byte storage growing in 64-byte blocks, geometrically once
// it is large.

#include "core/raw_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Delegates to the default constructor so that data_, length_ and capacity_ start null and zero
// before the assignment reads them.
c4_RawArray::c4_RawArray() : data_(nullptr), length_(0), capacity_(0) {}

c4_RawArray::c4_RawArray(const c4_RawArray& other) : c4_RawArray() {
  *this = other;
}

c4_RawArray::c4_RawArray(c4_RawArray&& other) noexcept : c4_RawArray() {
  *this = std::move(other);
}

c4_RawArray::~c4_RawArray() { std::free(data_); }

c4_RawArray& c4_RawArray::operator=(const c4_RawArray& other) {
  if (this == &other) return *this;
  // Shrinking to 0 first frees the old block, so the grow below allocates afresh instead of
  // letting realloc copy bytes that the memcpy overwrites anyway.
  setByteLength(0);
  setByteLength(other.length_);
  if (length_ > 0) std::memcpy(data_, other.data_, length_);
  return *this;
}

c4_RawArray& c4_RawArray::operator=(c4_RawArray&& other) noexcept {
  // Swapping leaves other with this array's former storage, which its destructor frees.
  std::swap(data_, other.data_);
  std::swap(length_, other.length_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

int64_t c4_RawArray::roundUp(int64_t n) {
  // Rounds up to whole 64-byte blocks: 0 stays 0, 64 stays 64, and 65 becomes 128.
  return (n + kBlockSize - 1) / kBlockSize * kBlockSize;
}

void c4_RawArray::reallocate(int64_t capacity) {
  if (capacity == capacity_) return;
  // A zero capacity frees the block instead of calling realloc with size 0, keeping data_ null
  // whenever capacity_ is 0.
  if (capacity == 0) {
    std::free(data_);
    data_ = nullptr;
  } else {
    void* block = std::realloc(data_, static_cast<size_t>(capacity));
    if (block == nullptr) std::abort();  // out of memory is not recoverable
    data_ = static_cast<uint8_t*>(block);
  }
  capacity_ = capacity;
}

void c4_RawArray::setByteLength(int n) {
  if (n < 0) n = 0;
  const int64_t needed = roundUp(n);
  if (n > capacity_) {
    // Past kLinearLimit, growth takes at least half as much again. For example, capacity 4096 and
    // n 4100 give needed 4160 but geometric 6144, so 6144 is reserved; below the limit, 65 bytes
    // in 64 get exactly 128.
    const int64_t geometric = roundUp(capacity_ + capacity_ / 2);
    reallocate(needed > kLinearLimit ? std::max(needed, geometric) : needed);
  } else if (needed < capacity_ &&
             (capacity_ <= kLinearLimit || int64_t{n} * 4 <= capacity_)) {
    reallocate(needed);
  }
  // The zero fill runs even when no reallocation happened, because a shrink within the same block
  // leaves stale bytes behind.
  if (n > length_) std::memset(data_ + length_, 0, n - length_);
  length_ = n;
}

void c4_RawArray::ensureByteLength(int n) {
  if (n > length_) setByteLength(n);
}

void c4_RawArray::insertBytes(int offset, int n) {
  if (n <= 0) return;
  offset = std::clamp(offset, 0, length_);
  const int tail = length_ - offset;
  // Growing first zero-fills the new end; the memmove then shifts the tail up and the memset
  // clears the opened gap.
  setByteLength(length_ + n);
  std::memmove(data_ + offset + n, data_ + offset, tail);
  std::memset(data_ + offset, 0, n);
}

void c4_RawArray::removeBytes(int offset, int n) {
  offset = std::clamp(offset, 0, length_);
  // n is cut to the bytes after offset, so an offset at or past the end removes nothing.
  n = std::min(n, length_ - offset);
  if (n <= 0) return;
  // The tail moves down before the shrink, which may reallocate and drop everything past the new
  // length.
  std::memmove(data_ + offset, data_ + offset + n, length_ - offset - n);
  setByteLength(length_ - n);
}
