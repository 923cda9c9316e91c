// c4_MemoSet: memo columns sorted by row.

#include "persist/format_memos.h"

#include <algorithm>

// Binary search over the entries, which are sorted by row; gives entries_.size() when every
// entry's row is below row. With memos at rows 2, 5 and 9, lowerBound(5) is 1, lowerBound(6) is 2
// and lowerBound(10) is 3.
size_t c4_MemoSet::lowerBound(int row) const {
  const auto it = std::lower_bound(
      entries_.begin(), entries_.end(), row,
      [](const Entry& entry, int r) { return entry.row < r; });
  return static_cast<size_t>(it - entries_.begin());
}

c4_ColumnData* c4_MemoSet::find(int row) const {
  if (entries_.empty()) return nullptr;
  const size_t i = lowerBound(row);
  if (i == entries_.size() || entries_[i].row != row) return nullptr;
  return entries_[i].column.get();
}

// Inserting at lowerBound keeps the rows ascending, and replacing an entry with the same row keeps
// each row to one entry. Either way the entry for row now sits at index i, so the returned
// reference is the new column.
c4_ColumnData& c4_MemoSet::put(int row, std::unique_ptr<c4_ColumnData> column) {
  const size_t i = lowerBound(row);
  if (i < entries_.size() && entries_[i].row == row) {
    entries_[i].column = std::move(column);
  } else {
    entries_.insert(entries_.begin() + static_cast<long>(i),
                    Entry{row, std::move(column)});
  }
  return *entries_[i].column;
}

std::unique_ptr<c4_ColumnData> c4_MemoSet::take(int row) {
  const size_t i = lowerBound(row);
  if (i == entries_.size() || entries_[i].row != row) return nullptr;
  std::unique_ptr<c4_ColumnData> column = std::move(entries_[i].column);
  entries_.erase(entries_.begin() + static_cast<long>(i));
  return column;
}

// The search includes an entry at exactly row, so a memo at the insertion point moves too: memos
// at 2 and 5 with insertRows(3, 2) end at 2 and 7.
void c4_MemoSet::insertRows(int row, int count) {
  for (size_t i = lowerBound(row); i < entries_.size(); ++i) {
    entries_[i].row += count;
  }
}

// With memos at 2, 5 and 9, removeRows(4, 3) erases the span from lowerBound(4) = 1 to
// lowerBound(7) = 2, which removes the memo at 5. The memo at 9 then becomes 6.
void c4_MemoSet::removeRows(int row, int count) {
  const size_t first = lowerBound(row);
  const size_t last = lowerBound(row + count);
  entries_.erase(entries_.begin() + static_cast<long>(first),
                 entries_.begin() + static_cast<long>(last));
  for (size_t i = first; i < entries_.size(); ++i) entries_[i].row -= count;
}

void c4_MemoSet::releaseSegments() {
  for (Entry& entry : entries_) entry.column->releaseSegments();
}
