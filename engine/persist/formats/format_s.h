// c4_FormatS: the string format (type S), stored like bytes
// (c4_FormatB): each string with its terminating NUL, the empty string as
// no bytes at all, so empty cells occupy nothing in the data column.
//
// Values handed out always end in a NUL: an empty cell reads as "" (one
// NUL byte); a stored value without a final NUL (only a damaged datafile
// holds one) is read as a terminated copy. Values written are stored with
// a final NUL, appended when missing.

#ifndef DORVANE_PERSIST_FORMATS_FORMAT_S_H_
#define DORVANE_PERSIST_FORMATS_FORMAT_S_H_

#include "persist/formats/format_b.h"

class c4_FormatS : public c4_FormatB {
 public:
  c4_FormatS(const c4_Prop& prop, c4_HandlerSeq& owner)
      : c4_FormatB(prop, owner) {}

  // The text's length without the NUL.
  int valueSize(int row) override;
  const void* getItem(int row, int& length) override;
  void setItem(int row, const c4_ByteBuf& bytes) override;
  void insertValues(int row, const c4_ByteBuf& bytes, int count) override;
  void insertBatch(int row, const c4_ValueBatch& batch) override;
  bool canSetItem(int row, const c4_ByteBuf& bytes) override;
  bool canInsertValues(const c4_ByteBuf& bytes, int count) override;

 private:
  static c4_ByteBuf storedForm(const c4_ByteBuf& text);
  // Every value of the batch is already in stored form: empty, or ending
  // in a NUL after at least one character.
  static bool inStoredForm(const c4_ValueBatch& batch);

  // The size of storedForm(text), without making it.
  static int64_t storedSize(const c4_ByteBuf& text);

  c4_ByteBuf terminated_[2];
  int nextTerminated_ = 0;
};

#endif  // DORVANE_PERSIST_FORMATS_FORMAT_S_H_
