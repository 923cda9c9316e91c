// c4_MemoSet: the out-of-line values (memos) of one bytes or string
// column: for some rows, a column of the row's own that holds its whole
// value. Memos are few (only large values go out of line), so they are
// kept as a list sorted by row rather than one slot per row; a table with
// many rows and no memos costs nothing here.
//
// A memo read from a datafile's memo list starts as just its location;
// its column object is made when the row is first looked up, so reading
// a list of many memos costs a few bytes per memo, not a column each.
//
// Invariant: entries are in strictly ascending row order; an entry owns
// its column once made, and holds the location it is made from until then.

#ifndef DORVANE_PERSIST_FORMATS_FORMAT_MEMOS_H_
#define DORVANE_PERSIST_FORMATS_FORMAT_MEMOS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/column_data.h"

class c4_MemoSet {
 public:
  // Columns made from stored locations read their bytes through home.
  explicit c4_MemoSet(c4_ColumnHome* home) : home_(home) {}

  bool empty() const { return entries_.empty(); }
  int count() const { return static_cast<int>(entries_.size()); }

  // The row's memo (made from its stored location on first use), or null.
  c4_ColumnData* find(int row);
  // The first row at or after row that has a memo, or end when none does.
  int nextRow(int row, int end) const;
  // Gives the row a memo (replacing any it had) and returns it.
  c4_ColumnData& put(int row, std::unique_ptr<c4_ColumnData> column);
  // Adds a memo whose bytes lie at a location already checked against the
  // datafile, for a row beyond every row held so far (false, nothing
  // added, otherwise).
  bool appendStored(int row, int32_t position, int32_t size);
  // Removes the row's memo and hands it over (null when it had none).
  std::unique_ptr<c4_ColumnData> take(int row);

  // Rows were inserted before row: later memos move down by count.
  void insertRows(int row, int count);
  // Rows [row, row + count) were removed: their memos are deleted and
  // later ones move up.
  void removeRows(int row, int count);
  void clear() { entries_.clear(); }

  // releaseSegments() on every memo column made so far.
  void releaseSegments();

 private:
  struct Entry {
    int row;
    int32_t position;  // the stored location, until the column is made
    int32_t size;
    std::unique_ptr<c4_ColumnData> column;
  };

  // Index of the first entry whose row is at least row.
  size_t lowerBound(int row) const;
  c4_ColumnData& columnOf(Entry& entry);

  c4_ColumnHome* home_;
  std::vector<Entry> entries_;
};

#endif  // DORVANE_PERSIST_FORMATS_FORMAT_MEMOS_H_
