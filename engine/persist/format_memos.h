// c4_MemoSet: the out-of-line values (memos) of one bytes or string
// column: for some rows, a column of the row's own that holds its whole
// value. Memos are few (only large values go out of line), so they are
// kept as a list sorted by row rather than one slot per row; a table with
// many rows and no memos costs nothing here.
//
// Invariant: entries are in strictly ascending row order and every entry
// owns a column.

#ifndef DORVANE_PERSIST_FORMAT_MEMOS_H_
#define DORVANE_PERSIST_FORMAT_MEMOS_H_

#include <memory>
#include <vector>

#include "core/column_data.h"

class c4_MemoSet {
 public:
  struct Entry {
    int row;
    std::unique_ptr<c4_ColumnData> column;
  };

  bool empty() const { return entries_.empty(); }
  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<Entry>& entries() const { return entries_; }

  // The row's memo, or null.
  c4_ColumnData* find(int row) const;
  // Gives the row a memo (replacing any it had) and returns it.
  c4_ColumnData& put(int row, std::unique_ptr<c4_ColumnData> column);
  // Removes the row's memo and hands it over (null when it had none).
  std::unique_ptr<c4_ColumnData> take(int row);

  // Rows were inserted before row: later memos move down by count.
  void insertRows(int row, int count);
  // Rows [row, row + count) were removed: their memos are deleted and
  // later ones move up.
  void removeRows(int row, int count);
  void clear() { entries_.clear(); }

  // releaseSegments() on every memo column.
  void releaseSegments();

 private:
  // Index of the first entry whose row is at least row.
  size_t lowerBound(int row) const;

  std::vector<Entry> entries_;
};

#endif  // DORVANE_PERSIST_FORMAT_MEMOS_H_
