// c4_Header: the 8-byte record at the start of a datafile, and the
// extension header that a growing commit writes at the old end.
//
//   bytes 0-1  byte-order mark: "JL" when multi-byte numbers in the columns
//              are little-endian, "LJ" when they are big-endian
//   byte  2    0x1A for a header, 0x0A for an extension header
//   byte  3    flags: 0x00 when written by this system, 0x80 for a legacy
//              datafile
//   bytes 4-7  big-endian length of the datafile (of the region it begins,
//              for an extension header); for a legacy datafile instead the
//              little-endian position of its structure stream
//
// Because byte 2 of an extension header is not 0x1A, no reader takes it for
// a header. The datafile's format as a whole: persist/FORMAT.md.

#ifndef DORVANE_PERSIST_RECORDS_HEADER_H_
#define DORVANE_PERSIST_RECORDS_HEADER_H_

#include <cstdint>

class c4_Header {
 public:
  static constexpr int kSize = 8;
  static constexpr uint8_t kHeaderKind = 0x1A;
  static constexpr uint8_t kExtensionKind = 0x0A;
  static constexpr uint8_t kLegacyFlags = 0x80;

  // Copies the 8 bytes at p.
  explicit c4_Header(const uint8_t* p);

  // A header (flags 0) for a datafile of the given length whose columns
  // hold big-endian numbers when bigEndian is true.
  static c4_Header make(bool bigEndian, uint32_t length);
  // An extension header for a region of the given length.
  static c4_Header makeExtension(bool bigEndian, uint32_t length);
  // Whether a datafile whose strategy has the given bytesFlipped holds
  // big-endian numbers on this machine (the mark a writer must use).
  static bool dataIsBigEndian(bool bytesFlipped);

  // "JL" or "LJ".
  bool hasMark() const;
  // The format's header test: mark and 0x1A.
  bool isHeader() const;
  // The test of the end scan: a header whose flag bit 0x40 is clear.
  bool isDatafileHeader() const;
  // A datafile header with the legacy flags 0x80.
  bool isLegacy() const;
  // Mark and 0x0A.
  bool isExtension() const;

  // The mark says the columns hold big-endian numbers ("LJ").
  bool bigEndian() const { return bytes_[0] == 'L'; }
  uint8_t flags() const { return bytes_[3]; }
  // Bytes 4-7 as a big-endian length.
  uint32_t length() const;
  // Bytes 4-7 as the little-endian position of a legacy structure stream.
  int32_t legacyRootPos() const;

  const uint8_t* bytes() const { return bytes_; }

 private:
  c4_Header(bool bigEndian, uint8_t kind, uint32_t length);

  uint8_t bytes_[kSize];
};

#endif  // DORVANE_PERSIST_RECORDS_HEADER_H_
