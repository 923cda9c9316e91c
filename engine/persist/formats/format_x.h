// The integer formats: one c4_ColOfInts column per property, whose bit
// width adapts to the values (col_of_ints.h).
//
//   c4_FormatX  I (and unknown letters): 4-byte values, adaptive width
//   c4_FormatF  F: the 32-bit float pattern, adaptive width
//   c4_FormatL  L: 8-byte values, width 64 (or 0 while every row is 0)
//   c4_FormatD  D: the 64-bit double pattern, as L
//
// Values are handed out through the column's 8-byte item buffer, which
// the next read overwrites.

#ifndef DORVANE_PERSIST_FORMATS_FORMAT_X_H_
#define DORVANE_PERSIST_FORMATS_FORMAT_X_H_

#include "core/col_of_ints.h"
#include "persist/formats/format_handler.h"

class c4_FormatX : public c4_FormatHandler {
 public:
  c4_FormatX(const c4_Prop& prop, c4_HandlerSeq& owner);

  // With a cursor: reads the column's location (size, then position when
  // the size is positive) and marks its bytes as used. Without: an empty
  // column holding rows zeros. A size that gives no valid width for the
  // row count leaves a column that reads as all zeros.
  void defineFrom(int rows, c4_VarintReader* cursor) override;
  void swapByteOrder() override;
  // Pads a changed column to the size a reader derives the width from,
  // then commits it.
  void commitTo(c4_FormatWalk& walk) override;
  void defineLegacy(char typeCode, c4_FormatHome& home) override;

  // The byte size of the values handed out: 4, or 8 for L and D.
  int valueSize(int row) override;
  const void* getItem(int row, int& length) override;
  void setItem(int row, const c4_ByteBuf& bytes) override;
  // An empty long or double column given more zero rows than fit at 64
  // bits starts at width 0 (as a load does), so a column added to a large
  // table always takes its defaults.
  void insertValues(int row, const c4_ByteBuf& bytes, int count) override;
  bool canSetItem(int row, const c4_ByteBuf& bytes) override;
  bool canInsertValues(const c4_ByteBuf& bytes, int count) override;
  // Opens all the batch's rows as zeros in one step, then stores the
  // values that are not zero (all at once when each run is one row).
  void insertBatch(int row, const c4_ValueBatch& batch) override;
  void removeValues(int row, int count) override;
  // Consecutive rows of one value are one run (a column of width 0 holds
  // zero in every row: one run to the end).
  int fetchRun(int row, int count, c4_ByteBuf& buf) override;
  void releaseMapping() override;

  c4_ColOfInts& column() { return column_; }

 protected:
  // itemBytes is 4 or 8; wide formats keep the width at 64 bits.
  c4_FormatX(const c4_Prop& prop, c4_HandlerSeq& owner, int itemBytes);

 private:
  bool startsNarrow(const c4_ByteBuf& value, int count) const;

  c4_ColOfInts column_;
};

class c4_FormatL : public c4_FormatX {
 public:
  c4_FormatL(const c4_Prop& prop, c4_HandlerSeq& owner)
      : c4_FormatX(prop, owner, 8) {}
};

class c4_FormatF : public c4_FormatX {
 public:
  c4_FormatF(const c4_Prop& prop, c4_HandlerSeq& owner)
      : c4_FormatX(prop, owner, 4) {}
};

class c4_FormatD : public c4_FormatX {
 public:
  c4_FormatD(const c4_Prop& prop, c4_HandlerSeq& owner)
      : c4_FormatX(prop, owner, 8) {}
};

#endif  // DORVANE_PERSIST_FORMATS_FORMAT_X_H_
