// ImageContents: the bytes of one file of an image, as a reading channel
// sees them. Plain contents are taken as the column gives them: borrowed
// straight from the datafile's mapping when the storage never changes
// (read-only mounts), copied otherwise. Compressed contents (stored length
// differs from the file's size) are inflated once into memory.

#ifndef RIZERIZU_RUNTIME_IMAGE_CONTENTS_H
#define RIZERIZU_RUNTIME_IMAGE_CONTENTS_H

#include <cstdint>
#include <vector>

#include "core/byte_buf.h"
#include "core/cell_ref.h"

class ImageContents {
 public:
  // Takes the file's bytes from its contents cell and its recorded size.
  // False when they cannot be read back: compressed bytes that do not
  // inflate to exactly size bytes, or a value shorter than it claims.
  bool load(const c4_CellRef& cell, int64_t size, bool borrow);

  int64_t size() const { return size_; }
  // Copies up to length bytes from position into buffer; returns how many.
  int read(int64_t position, uint8_t* buffer, int length) const;
  // The whole contents as one owned copy.
  std::vector<uint8_t> copy() const;

 private:
  bool loadPlain(const c4_CellRef& cell, bool borrow);
  bool inflate(const c4_CellRef& cell);

  // Plain contents in the pieces the column gave, each starting at its
  // entry of starts_; inflated contents as the one owned piece.
  std::vector<c4_ByteBuf> pieces_;
  std::vector<int64_t> starts_;
  int64_t size_ = 0;
};

#endif
