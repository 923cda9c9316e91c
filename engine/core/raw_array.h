// c4_RawArray: a growable run of bytes, the storage under the engine's
// element arrays (element_array.h, text_list.h).
//
// Storage is allocated in whole 64-byte blocks. While the array is small
// (up to kLinearLimit bytes) it is reallocated exactly when the number of
// 64-byte blocks it needs changes, so an array of 16 ints occupies one
// block and the 17th int brings a second one. Beyond that, growth reserves
// half as much again as the current capacity, so appending n elements one
// at a time costs O(n) overall instead of one reallocation per 64 bytes;
// the capacity shrinks again once the length falls to a quarter of it.
//
// Invariants: length_ <= capacity_; capacity_ is 0 (and data_ null) or a
// multiple of 64; bytes between the old and a new length are zero whenever
// the length grows.

#ifndef DORVANE_CORE_RAW_ARRAY_H_
#define DORVANE_CORE_RAW_ARRAY_H_

#include <cstdint>

class c4_RawArray {
 public:
  static constexpr int kBlockSize = 64;
  static constexpr int kLinearLimit = 4096;

  c4_RawArray();
  c4_RawArray(const c4_RawArray& other);
  c4_RawArray(c4_RawArray&& other) noexcept;
  ~c4_RawArray();

  c4_RawArray& operator=(const c4_RawArray& other);
  c4_RawArray& operator=(c4_RawArray&& other) noexcept;

  int byteLength() const { return length_; }
  // Bytes allocated; exposed so that callers and tests can see when the
  // storage is reallocated.
  int64_t byteCapacity() const { return capacity_; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }

  // Sets the length; new bytes are zero and a length of 0 frees storage.
  void setByteLength(int n);
  // Grows to n bytes if shorter; never shrinks.
  void ensureByteLength(int n);
  // Opens n zero bytes at offset, moving the tail up.
  void insertBytes(int offset, int n);
  // Removes n bytes at offset, moving the tail down.
  void removeBytes(int offset, int n);

 private:
  static int64_t roundUp(int64_t n);
  void reallocate(int64_t capacity);

  uint8_t* data_;
  int length_;
  int64_t capacity_;
};

#endif  // DORVANE_CORE_RAW_ARRAY_H_
