// c4_Handler: the column of one property in one table. It stores one value
// per row and hands values out as bytes; the stored type formats and the
// columns of computed views derive from it.
//
// Rows are not validated: callers keep them within the table's row count.
// getItem may return an address inside a scratch area that the next read
// of the same column overwrites; values of at most 8 bytes must therefore
// be copied before a second value is fetched (fetchValue with copySmall,
// compareValue does this itself).

#ifndef DORVANE_CORE_HANDLER_H_
#define DORVANE_CORE_HANDLER_H_

#include "core/byte_buf.h"
#include "core/prop.h"

class c4_ColumnData;
class c4_FormatHome;
class c4_FormatWalk;
class c4_SubviewColumn;
class c4_ValueBatch;
class c4_VarintReader;

class c4_Handler {
 public:
  explicit c4_Handler(const c4_Prop& prop) : property_(prop) {}
  c4_Handler(const c4_Handler&) = delete;
  c4_Handler& operator=(const c4_Handler&) = delete;
  virtual ~c4_Handler() = default;

  // Storage hooks; columns that live only in memory keep these empty.
  // Attaches the column to its stored data (cursor at the column's entry in
  // the structure bytes), or to rows default values when cursor is null.
  virtual void defineFrom(int rows, c4_VarintReader* cursor);
  // Reverses the byte order of stored multi-byte values in place.
  virtual void swapByteOrder() {}
  // Writes the column during a commit (format_walk.h).
  virtual void commitTo(c4_FormatWalk& walk);
  // Attaches the column to a legacy datafile through its structure stream;
  // typeCode is the letter exactly as described (M stays M).
  virtual void defineLegacy(char typeCode, c4_FormatHome& home);

  virtual int valueSize(int row) = 0;
  virtual const void* getItem(int row, int& length) = 0;
  virtual void setItem(int row, const c4_ByteBuf& bytes) = 0;
  virtual void insertValues(int row, const c4_ByteBuf& bytes, int count) = 0;
  virtual void removeValues(int row, int count) = 0;
  // Inserts the batch's runs at row, in order: the same as insertValues
  // for each run in turn, which it defaults to. Columns that can open room
  // for many rows at once override it.
  virtual void insertBatch(int row, const c4_ValueBatch& batch);

  // Room checks. A column's bytes are limited (c4_ColumnData::kMaxSize);
  // setItem and insertValues change nothing when the result would not
  // fit, so a table asks these first and refuses a change whole, before
  // touching any column. canSetItem: whether setItem(row, bytes) fits (row
  // may lie past the last row, which the column then grows to hold).
  // canInsertValues: whether count more rows holding bytes fit. The base
  // holds anything.
  virtual bool canSetItem(int row, const c4_ByteBuf& bytes);
  virtual bool canInsertValues(const c4_ByteBuf& bytes, int count);

  // The separate column holding the row's value when stored out of line.
  virtual c4_ColumnData* memoColumn(int row, bool create);
  virtual bool isStored() const { return false; }
  // Drops every reference into a memory-mapped datafile.
  virtual void releaseMapping() {}
  virtual bool hasSubviewAt(int row) const;
  // The column as a column of subviews (type V), or null when it is not
  // one.
  virtual c4_SubviewColumn* subviewColumn() { return nullptr; }

  const c4_Prop& property() const { return property_; }
  int propId() const { return property_.propId(); }

  // Makes buf borrow the type's default value.
  void clearedValue(c4_ByteBuf& buf) const;
  // Makes buf refer to the row's value; with copySmall, values of at most
  // 8 bytes are copied into buf instead.
  void fetchValue(int row, c4_ByteBuf& buf, bool copySmall);
  // Fetches the row's value as fetchValue(row, buf, true) does and returns
  // how many rows from row on (at least 1, at most count) are known to
  // hold that same value without being read one by one. A column that
  // keeps nothing per row while all its values are alike answers count,
  // so that copying it costs the same for any number of rows.
  virtual int fetchRun(int row, int count, c4_ByteBuf& buf);
  // Compares the row's value with bytes by the property's type ordering;
  // negative when the row's value orders first.
  int compareValue(int row, const c4_ByteBuf& bytes);
  // Moves the value of row from so that it ends up in front of the value
  // that was at row to. Virtual so that columns whose values are objects
  // (subviews) move the object instead of copying and deleting it.
  virtual void moveValue(int from, int to);

 private:
  c4_Prop property_;
};

#endif  // DORVANE_CORE_HANDLER_H_
