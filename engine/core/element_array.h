// Typed arrays of plain values on top of c4_RawArray:
//   c4_IntArray      32-bit integers
//   c4_PointerList   untyped pointers
// Elements are copied bytewise, so T must be trivially copyable. Indexes
// are not validated: callers keep them in range, as everywhere in the
// engine.

#ifndef DORVANE_CORE_ELEMENT_ARRAY_H_
#define DORVANE_CORE_ELEMENT_ARRAY_H_

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/raw_array.h"

template <typename T>
class c4_ElementArray {
  static_assert(std::is_trivially_copyable<T>::value,
                "elements are moved with memmove");
  static constexpr int kSize = static_cast<int>(sizeof(T));

 public:
  int count() const { return raw_.byteLength() / kSize; }

  T elementAt(int index) const {
    T value;
    std::memcpy(&value, raw_.data() + index * kSize, kSize);
    return value;
  }

  void setAt(int index, T value) {
    std::memcpy(raw_.data() + index * kSize, &value, kSize);
  }

  // New elements are zero bytes (0 or a null pointer).
  void setCount(int n) { raw_.setByteLength(n * kSize); }

  // Appends and returns the new element's index.
  int add(T value) {
    const int index = count();
    insertAt(index, value, 1);
    return index;
  }

  // Inserts `copies` copies of value at index.
  void insertAt(int index, T value, int copies = 1) {
    if (copies <= 0) return;
    raw_.insertBytes(index * kSize, copies * kSize);
    for (int i = 0; i < copies; ++i) setAt(index + i, value);
  }

  void removeAt(int index, int n = 1) {
    raw_.removeBytes(index * kSize, n * kSize);
  }

  // The underlying storage, for capacity checks.
  const c4_RawArray& raw() const { return raw_; }

 private:
  c4_RawArray raw_;
};

using c4_IntArray = c4_ElementArray<int32_t>;
using c4_PointerList = c4_ElementArray<void*>;

#endif  // DORVANE_CORE_ELEMENT_ARRAY_H_
