// c4_AsideReplay: how the rows of one commit-aside difference record
// rebuild the bytes of a column, and the checks that keep a damaged or
// foreign record from reading or writing outside the column.
//
// A record's rows are applied in order to the column's bytes, starting
// from the bytes at its base position in the datafile: each row steps over
// `skip` bytes, then removes (resize < 0) or inserts (resize > 0) bytes at
// that point, then overwrites its `bytes` there and steps past them. The
// rows must stay inside the bytes built so far at every step and leave
// exactly the column's size (the size the structure section records):
// anything else makes the record unusable.
//
// A record of a single row that steps over nothing, resizes nothing and
// stores the column's whole content (the only form this system writes)
// replaces every byte: its base is never read.

#ifndef DORVANE_PERSIST_ASIDE_ASIDE_REPLAY_H_
#define DORVANE_PERSIST_ASIDE_ASIDE_REPLAY_H_

#include <cstdint>
#include <vector>

#include "core/byte_buf.h"

class c4_ColumnData;

struct c4_AsideStep {
  int32_t skip = 0;
  int32_t resize = 0;
  c4_ByteBuf bytes;
};

class c4_AsideReplay {
 public:
  // The rows of a record that is to rebuild a column of size bytes.
  c4_AsideReplay(std::vector<c4_AsideStep> steps, int32_t size);

  // The rows stay inside the bytes and rebuild exactly size bytes.
  bool isValid() const { return valid_; }
  // The rows replace every byte, so the base bytes are not needed.
  bool replacesAll() const { return replacesAll_; }

  // Applies the rows to column, which holds the size base bytes. False,
  // with the column unchanged, when the record is not valid.
  bool applyTo(c4_ColumnData& column) const;

 private:
  bool check() const;

  std::vector<c4_AsideStep> steps_;
  int32_t size_;
  bool valid_;
  bool replacesAll_;
};

#endif  // DORVANE_PERSIST_ASIDE_ASIDE_REPLAY_H_
