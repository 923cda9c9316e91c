// c4_FormatWalk: what a type format needs from the save walk of a commit
// (c4_SaveWalk implements it). A commit visits every table and column
// twice: the first pass lays the datafile out, the second writes it. A
// format's commitTo must make exactly the same calls, with columns of the
// same sizes, in both passes, since the walk hands out in the second pass
// the positions it chose in the first, in visiting order.
//
// Numbers emitted with storeValue go to the walk's current output column;
// commitColumn and commitSequence emit there too (a column's location, a
// subview's sequence stream).

#ifndef DORVANE_PERSIST_FORMATS_FORMAT_WALK_H_
#define DORVANE_PERSIST_FORMATS_FORMAT_WALK_H_

#include <cstdint>

class c4_ColumnData;
class c4_HandlerSeq;

class c4_FormatWalk {
 public:
  virtual ~c4_FormatWalk() = default;

  // Appends the variable-length encoding of n to the output column, or
  // drops it when there is none.
  virtual void storeValue(int32_t n) = 0;

  // Makes column (or none, for null) the output column and returns the
  // previous one.
  virtual c4_ColumnData* setWalkColumn(c4_ColumnData* column) = 0;

  // Emits the column's location: finds it a place when it changed (first
  // pass) and writes it there (second pass). True when the column counted
  // as changed (dirty, or every column while serializing).
  virtual bool commitColumn(c4_ColumnData& column) = 0;

  // Emits a table's sequence stream (the reserved number, the description
  // when withDescription is set, the row count) and commits the columns of
  // its described properties in field order.
  virtual void commitSequence(c4_HandlerSeq& seq, bool withDescription) = 0;

  // True while a whole datafile is serialized to a stream: every column
  // then counts as changed and keeps its own location.
  virtual bool serializing() const = 0;

  // True during the pass that writes the changed columns into the
  // datafile. A walk may give those columns their new locations only once
  // the whole commit has succeeded (c4_SaveWalk does, so that a failed
  // commit leaves them dirty with their bytes), so they can still look
  // dirty when commitTo returns.
  virtual bool writingPass() const { return false; }

  // True during a pass that repeats the walk of the pass just before it,
  // with nothing changed in between: a format may emit the same columns
  // and values again without deciding anew what they hold.
  virtual bool repeatingPass() const { return false; }
};

#endif  // DORVANE_PERSIST_FORMATS_FORMAT_WALK_H_
