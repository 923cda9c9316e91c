// c4_Sequence: the abstract, reference-counted table of rows behind every
// view. Its columns are handlers (handler.h), one per property. Stored and
// in-memory tables, derived views (filters, sorts, projections) and
// computed views are all sequences and differ only in how they answer the
// virtual operations below.
//
// The base class supplies the shared algorithms for reading, writing,
// inserting, removing and moving rows on the sequence's own columns, the
// cache from property id to column, the ordering of rows, and the change
// notification through which derived sequences (dependents) follow every
// change: each row-changing operation announces the change to the
// dependents before touching data and delivers it afterwards
// (change_note.h).
//
// Ownership: a sequence starts with a use count of 0; view handles, row
// values and dependents hold references (addRef/release), and the release
// that brings the count back to 0 deletes the sequence. Row cursors hold
// none. A dependent holds a reference on the sequence it depends on from
// attachDependent to detachDependent, so a sequence never dies before its
// dependents.
//
// Rows and columns are not validated: callers keep row indexes within
// 0..rowCount() (inserting at rowCount() appends). A property without a
// registry id (prop.h) matches no column and cannot be added.

#ifndef DORVANE_CORE_SEQUENCE_H_
#define DORVANE_CORE_SEQUENCE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/byte_buf.h"
#include "core/row_cursor.h"

class c4_ChangeNote;
class c4_DependentList;
class c4_Handler;
class c4_Persist;
class c4_Prop;

class c4_Sequence {
 public:
  c4_Sequence();
  c4_Sequence(const c4_Sequence&) = delete;
  c4_Sequence& operator=(const c4_Sequence&) = delete;

  // Value ordering of own row index against the cursor's row, over this
  // sequence's columns in order; a property the cursor's sequence lacks
  // compares as its default value.
  virtual int compareRow(int index, const c4_RowCursor& cursor);
  // Narrows [start, start + count) to the rows that can match key; false
  // when none can. The base keeps the range and returns true.
  virtual bool narrowSearch(const c4_RowCursor& key, int& start, int& count);
  // Row index in seq's numbering for own row index, or -1.
  virtual int mapRowTo(int index, const c4_Sequence* seq);
  virtual int rowCount() = 0;
  // Inserts count copies of the cursor's row at index; properties of the
  // cursor's row that this sequence lacks are added as columns. False,
  // with no row inserted, when the row count would pass INT_MAX or a
  // column could not hold the rows (handler.h, room checks); columns
  // added for the cursor's properties then stay, holding defaults.
  virtual bool insertRowsAt(int index, const c4_RowCursor& cursor, int count);
  virtual void eraseRows(int index, int count);
  // Moves row from so that it ends up in front of the row that was at to.
  virtual void moveRow(int from, int to);
  virtual int handlerCount() = 0;
  virtual c4_Handler* handlerAt(int column) = 0;
  // The sequence whose row numbering column's handler uses.
  virtual c4_Sequence* handlerOwner(int column) = 0;
  // Adds a column and returns its index, or -1. Takes ownership of the
  // handler in either case.
  virtual int appendHandler(c4_Handler* handler) = 0;
  // A new handler for prop, or null when this sequence cannot add columns.
  virtual c4_Handler* makeHandler(const c4_Prop& prop) = 0;
  // The structure description of the columns, or null (derived views).
  virtual const char* structureText();
  // Byte size of a cell, -1 when the property has no column.
  virtual int cellSize(int index, int propId);
  // Reads a cell into buffer (values of at most 8 bytes are copied, larger
  // ones may be borrowed); false when the property has no column.
  virtual bool readCell(int index, int propId, c4_ByteBuf& buffer);
  // Writes a cell, adding the column when missing; empty bytes store the
  // type's default value. False, with the cell unchanged, when no column
  // can be added or the column cannot hold the value.
  virtual bool writeCell(int index, const c4_Prop& prop,
                         const c4_ByteBuf& bytes);
  // Change notification from a sequence this one depends on (see
  // change_note.h). beforeChange may return a new note of its own.
  virtual c4_ChangeNote* beforeChange(c4_ChangeNote& note);
  virtual void afterChange(c4_ChangeNote& note);
  virtual ~c4_Sequence();
  // Sets the row count without touching the columns.
  virtual void setRowCount(int count) = 0;
  // The storage the sequence belongs to, or null.
  virtual c4_Persist* persistence();
  // Told when the sequence this one depends on removed or reordered its
  // columns: column indexes cached from it are stale. The base clears the
  // own column cache, which passes the news on to the own dependents.
  virtual void sourceColumnsChanged();
  // Replaces row index by the values of the cursor's row; properties the
  // cursor's row lacks get their default values. False, with the row
  // unchanged, when a column cannot hold its new value (or the sequence
  // cannot change rows).
  virtual bool setRowFrom(int index, const c4_RowCursor& cursor);

  void addRef() { ++useCount_; }
  void release();
  int useCount() const { return useCount_; }

  // Column index for a property id, or -1; cached after the first search,
  // so that a hit costs one array access.
  int findColumn(int propId) {
    const size_t slot = static_cast<size_t>(propId);
    if (slot < columnCache_.size() && columnCache_[slot] >= 0)
      return columnCache_[slot];
    return searchColumn(propId);
  }
  // The handler of propId's column, with index mapped to the handler's
  // row numbering in row; null when the property has no column here or
  // the row maps to no row of it. The handler's item at row is the value
  // readCell gives: sequences that override readCell (derived views) keep
  // it equal to this, so fixed-width reads and row comparisons can use it
  // without copying values through a buffer.
  c4_Handler* cellHandler(int index, int propId, int& row) {
    const int column = findColumn(propId);
    if (column < 0) return nullptr;
    row = rowIn(index, column);
    return row < 0 ? nullptr : handlerAt(column);
  }
  // Own row index in the numbering of column's handler.
  int rowIn(int index, int column) {
    c4_Sequence* owner = handlerOwner(column);
    // A sequence's own rows map to themselves.
    return owner == this ? index : mapRowTo(index, owner);
  }

  // Column index for prop, adding a column (default values in every
  // existing row) when missing; -1 when no column can be added (or could
  // not hold the defaults).
  int ensureColumn(const c4_Prop& prop);
  // Grows with default rows at the end or removes rows from the end.
  // False, with nothing changed, when the rows cannot be added (see
  // insertRowsAt).
  bool resize(int count);

  void attachDependent(c4_Sequence* dependent);
  void detachDependent(c4_Sequence* dependent);
  // Null while the sequence has no dependents.
  c4_DependentList* dependents() const { return dependents_.get(); }

  // A scratch buffer for values that must outlive a call.
  c4_ByteBuf& tempBuffer();
  // Copies a NUL-terminated text into the scratch buffer and returns the
  // copy, valid until the next use of the buffer.
  const char* useTempBuffer(const char* text);

  // View ordering: row by row with a's rows on the left; when one view
  // runs out of rows, the shorter view orders first. A null sequence
  // orders as an empty view.
  static int compareViews(c4_Sequence* a, c4_Sequence* b);

 protected:
  // Must be called whenever columns are removed or reordered; tells the
  // dependents too (sourceColumnsChanged).
  void clearColumnCache();
  // The ordering of h's value at row against the cursor's value for h's
  // property (its default when the cursor's row lacks it).
  static int compareToCell(c4_Handler& h, int row, const c4_RowCursor& cursor);

 private:
  int searchColumn(int propId);
  void fetchSourceValue(const c4_RowCursor& source, int column,
                        c4_ByteBuf& value);
  int ensureColumnsOf(c4_Sequence* source);
  bool columnsCanTake(const c4_RowCursor& cursor, int index, int count);
  void setMissingToDefault(c4_Sequence* source, int index);
  // Inserts count copies of the cursor row's value for column (its
  // default when the row lacks the property) at index.
  void insertColumnRows(int column, const c4_RowCursor& cursor, int index,
                        int count);

  int useCount_;
  std::unique_ptr<c4_DependentList> dependents_;
  // Column index per property id; -1 marks an empty entry. Valid while
  // columns are only appended.
  std::vector<int16_t> columnCache_;
  std::unique_ptr<c4_ByteBuf> tempBuf_;
};

#endif  // DORVANE_CORE_SEQUENCE_H_
