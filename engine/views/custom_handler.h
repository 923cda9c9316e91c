// c4_CustomHandler: a column of a computed view (custom_seq.h). It holds
// no values: reads and writes go to the owner's viewer with the column's
// position in the viewer's structure, and inserting or removing values
// does nothing (the viewer decides the rows).
//
// Each handler keeps the last value it read in a buffer of its own, so
// reading two columns of one row leaves the first value intact; a value
// handed out by getItem stays valid until the next read of this column
// (or, for a value longer than 8 bytes borrowed from a source column,
// until that column changes).

#ifndef DORVANE_VIEWS_CUSTOM_HANDLER_H_
#define DORVANE_VIEWS_CUSTOM_HANDLER_H_

#include "core/byte_buf.h"
#include "core/handler.h"

class c4_CustomSeq;

class c4_CustomHandler : public c4_Handler {
 public:
  // The column at position column of owner, which outlives the handler.
  c4_CustomHandler(const c4_Prop& prop, c4_CustomSeq& owner, int column);

  // The size as the stored columns report it: for texts the characters
  // without the NUL, for subviews their rows, else the value's bytes.
  int valueSize(int row) override;
  // The viewer's value, or the type's default when it gives none.
  const void* getItem(int row, int& length) override;
  void setItem(int row, const c4_ByteBuf& bytes) override;
  void insertValues(int, const c4_ByteBuf&, int) override {}
  void removeValues(int, int) override {}

 private:
  // Reads row into value_ (the default when the viewer gives nothing).
  void read(int row);

  c4_CustomSeq& owner_;
  int column_;
  c4_ByteBuf value_;
};

#endif  // DORVANE_VIEWS_CUSTOM_HANDLER_H_
