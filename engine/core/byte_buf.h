// c4_ByteBuf: a range of bytes that either borrows memory it does not own
// or holds a copy of its own. Cell values travel through the engine in
// these buffers.
//
// Copies of at most 16 bytes live in an inline area inside the object, so
// integers, floats, doubles, subview references and short texts need no
// heap allocation; larger copies live in an owned heap block.
//
// Invariants:
//   - owned_ is true exactly when data_ is a heap block this buffer frees;
//   - data_ is either borrowed memory, this buffer's own inline area, or
//     its owned block; it never points into another buffer's inline area.
// A borrowed range does not keep its bytes alive: it is valid only as long
// as the memory it came from (for column bytes: until the column changes).

#ifndef DORVANE_CORE_BYTE_BUF_H_
#define DORVANE_CORE_BYTE_BUF_H_

#include <cstdint>

class c4_ByteBuf {
 public:
  static constexpr int kInlineSize = 16;

  c4_ByteBuf();  // empty: size 0, no data
  // Borrows (a null address or negative size gives an empty range); with
  // copy set, holds a copy instead.
  c4_ByteBuf(const void* data, int size);
  c4_ByteBuf(const void* data, int size, bool copy);
  // Copying takes over the source's range; bytes the source holds itself
  // (owned or inline) are copied, borrowed bytes stay borrowed.
  c4_ByteBuf(const c4_ByteBuf& other);
  c4_ByteBuf(c4_ByteBuf&& other) noexcept;
  ~c4_ByteBuf();

  c4_ByteBuf& operator=(const c4_ByteBuf& other);
  c4_ByteBuf& operator=(c4_ByteBuf&& other) noexcept;

  const uint8_t* data() const { return data_; }
  int size() const { return size_; }
  // True when every byte is 0 (so for an empty range too).
  bool isAllZero() const;

  // Drops the old content and provides n bytes of writable storage (inline
  // when n <= 16, else an owned block); setBufferClear also zero-fills it.
  uint8_t* setBuffer(int n);
  uint8_t* setBufferClear(int n);

  // Exchanges contents; inline bytes move with their buffer.
  void swap(c4_ByteBuf& other) noexcept;

  // Equal when both have the same size and the same bytes (trivially so
  // when they share an address).
  friend bool operator==(const c4_ByteBuf& a, const c4_ByteBuf& b);

 private:
  bool isInline() const { return data_ == inline_; }
  void freeOwned();
  void copyFrom(const c4_ByteBuf& other);

  uint8_t inline_[kInlineSize];
  const uint8_t* data_;
  int size_;
  bool owned_;
};

inline bool operator!=(const c4_ByteBuf& a, const c4_ByteBuf& b) {
  return !(a == b);
}

#endif  // DORVANE_CORE_BYTE_BUF_H_
