// Variable-length numbers: the encoding of every number inside a datafile's
// structure section and the columns that hold serialized structure.
//
// A non-negative value is written as big-endian groups of 7 bits, using the
// fewest groups that hold it; every byte but the last has bit 7 clear, the
// last has bit 7 set (0 is 0x80, 127 is 0xFF, 128 is 0x01 0x80). A negative
// value v is a 0x00 byte followed by the encoding of ~v (-1 is 0x00 0x80).
// At most five groups follow the optional 0x00, so an encoding takes at
// most six bytes and every value fits in 32 signed bits.
//
// Bytes being decoded are untrusted: decoding never reads past the bytes it
// is given and rejects encodings that are too long or out of range.

#ifndef DORVANE_CORE_VARINT_H_
#define DORVANE_CORE_VARINT_H_

#include <cstdint>

class c4_Varint {
 public:
  static constexpr int kMaxBytes = 6;

  enum Status {
    kOk,         // a number was decoded
    kTruncated,  // the bytes ended before the number's last byte
    kInvalid,    // more than five groups, or a value beyond 32 bits
  };

  // Writes the encoding of value to out, which has room for kMaxBytes
  // bytes. Returns the number of bytes written (1 to 6).
  static int encode(int32_t value, uint8_t* out);

  // Number of bytes encode would write for value.
  static int size(int32_t value);

  // Decodes one number from the avail bytes at p. On kOk, *value holds the
  // number and *used the count of bytes it took; otherwise both are left
  // unchanged. Never reads beyond p + avail.
  static Status decode(const uint8_t* p, int avail, int32_t* value, int* used);
};

// c4_VarintReader: a cursor that reads numbers and byte runs from a bounded
// range of bytes (a structure section, a subview column).
//
// Failure is sticky: once a read runs past the end or meets an invalid
// number, failed() is true and every later read yields 0 or null without
// moving the cursor, so a caller may check once after a series of reads.
class c4_VarintReader {
 public:
  c4_VarintReader(const uint8_t* data, int size);

  // The next number, or 0 (and failed()) when none can be decoded.
  int32_t readNumber();

  // The address of the next n bytes, moving past them, or null (and
  // failed()) when n is negative or fewer than n bytes remain.
  const uint8_t* readBytes(int n);

  bool failed() const { return failed_; }
  int offset() const { return offset_; }
  int remaining() const { return size_ - offset_; }
  bool atEnd() const { return offset_ >= size_; }

 private:
  const uint8_t* data_;
  int size_;
  int offset_;  // 0 <= offset_ <= size_
  bool failed_;
};

#endif  // DORVANE_CORE_VARINT_H_
