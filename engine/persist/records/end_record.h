// c4_EndRecord: the 8-byte records at the end of a datafile.
//
//   byte  0    tag: 0x80 (back-pointer, root record, skip) or 0x90-0x9F
//              (skip)
//   bytes 1-3  size: big-endian 24-bit number
//   bytes 4-7  offset: big-endian signed 32-bit number
//
// A datafile of length E ends with its back-pointer at E - 16 (tag 0x80,
// size 0, offset E - 16: its own distance from the header) and its root
// record at E - 8 (tag 0x80, size and position of the structure section).
// A reader also takes as a skip record any record with tag 0x90-0x9F, or
// tag 0x80 and size 0, whose offset is positive: the data before it is
// taken to end offset bytes before the record's position. A back-pointer
// therefore has the shape of a skip record. The datafile's format as a
// whole: persist/FORMAT.md.

#ifndef DORVANE_PERSIST_RECORDS_END_RECORD_H_
#define DORVANE_PERSIST_RECORDS_END_RECORD_H_

#include <cstdint>

class c4_EndRecord {
 public:
  static constexpr int kSize = 8;
  static constexpr uint8_t kTag = 0x80;
  // The largest size the 24-bit field holds: a structure section must not
  // be longer.
  static constexpr int32_t kMaxSize = 0xFFFFFF;

  // Copies the 8 bytes at p.
  explicit c4_EndRecord(const uint8_t* p);

  // The back-pointer of a datafile whose back-pointer lies at position.
  static c4_EndRecord backPointer(int32_t position);
  // The root record naming a structure section of size bytes at position;
  // size must be in 1..kMaxSize.
  static c4_EndRecord root(int32_t size, int32_t position);

  uint8_t tag() const { return bytes_[0]; }
  int32_t size() const;
  int32_t offset() const;

  // Tag 0x90-0x9F, or tag 0x80 with size 0; and a positive offset.
  bool isSkip() const;
  // Tag 0x80 with size 0 and a positive offset: a back-pointer (or a skip
  // record of the same shape).
  bool isBackPointer() const;
  // Tag 0x80 with positive size and offset.
  bool isRoot() const;

  const uint8_t* bytes() const { return bytes_; }

  // Whether the 16 bytes at p are the end records of a datafile whose
  // header lies x bytes before its end, p + 16: a back-pointer with offset
  // x - 16, then a root record whose structure section lies within
  // [8, x - 16).
  static bool endsDatafile(const uint8_t* p, int64_t x);

 private:
  c4_EndRecord(int32_t size, int32_t offset);

  uint8_t bytes_[kSize];
};

#endif  // DORVANE_PERSIST_RECORDS_END_RECORD_H_
