// c4_MemoSet: memo columns sorted by row, made on first use.

#include "persist/formats/format_memos.h"

#include <algorithm>
#include <utility>

// A binary search, valid only because rows strictly ascend. It returns entries_.size() when every
// held row is below row.
size_t c4_MemoSet::lowerBound(int row) const {
  const auto it =
      std::lower_bound(entries_.begin(), entries_.end(), row,
                       [](const Entry& entry, int r) { return entry.row < r; });
  return static_cast<size_t>(it - entries_.begin());
}

// Builds the column from the saved position and size on first use only. Later calls return the
// same object, and the vector holds it by pointer, so a pointer from find stays valid until its
// entry is erased or replaced.
c4_ColumnData& c4_MemoSet::columnOf(Entry& entry) {
  if (!entry.column) {
    entry.column = std::make_unique<c4_ColumnData>(home_);
    entry.column->setLocation(entry.position, entry.size);
    // Clean, like a column whose location was read from structure (an
    // empty one is otherwise dirty).
    if (entry.size == 0) entry.column->releaseSegments();
  }
  return *entry.column;
}

c4_ColumnData* c4_MemoSet::find(int row) {
  if (entries_.empty()) return nullptr;
  const size_t i = lowerBound(row);
  // Example: with rows {2, 5}, find(3) lands on the entry for 5, whose row differs, so it returns
  // null.
  if (i == entries_.size() || entries_[i].row != row) return nullptr;
  return &columnOf(entries_[i]);
}

int c4_MemoSet::nextRow(int row, int end) const {
  const size_t i = lowerBound(row);
  // Example: with rows {2, 5}, nextRow(3, 10) is 5, nextRow(6, 10) is 10, and nextRow(3, 4) is 4
  // because end caps the result.
  return i == entries_.size() ? end : std::min(entries_[i].row, end);
}

c4_ColumnData& c4_MemoSet::put(int row, std::unique_ptr<c4_ColumnData> column) {
  const size_t i = lowerBound(row);
  // A memo already at this row is replaced and its old column destroyed. Otherwise a new entry is
  // inserted at i, which keeps rows sorted, so entries_[i] holds the new column either way.
  if (i < entries_.size() && entries_[i].row == row) {
    entries_[i].column = std::move(column);
  } else {
    entries_.insert(entries_.begin() + static_cast<long>(i),
                    Entry{row, 0, 0, std::move(column)});
  }
  return *entries_[i].column;
}

bool c4_MemoSet::appendStored(int row, int32_t position, int32_t size) {
  // An equal or lower row is refused, which keeps the strict ascending order that lowerBound
  // relies on.
  if (!entries_.empty() && entries_.back().row >= row) return false;
  entries_.push_back(Entry{row, position, size, nullptr});
  return true;
}

std::unique_ptr<c4_ColumnData> c4_MemoSet::take(int row) {
  const size_t i = lowerBound(row);
  if (i == entries_.size() || entries_[i].row != row) return nullptr;
  // Makes the column first, so a memo held only as a location is handed over as a real column.
  columnOf(entries_[i]);
  std::unique_ptr<c4_ColumnData> column = std::move(entries_[i].column);
  entries_.erase(entries_.begin() + static_cast<long>(i));
  return column;
}

void c4_MemoSet::insertRows(int row, int count) {
  // Only rows at or after row shift. Example: rows {1, 4, 8} with insertRows(2, 3) become {1, 7,
  // 11}.
  for (size_t i = lowerBound(row); i < entries_.size(); ++i) {
    entries_[i].row += count;
  }
}

void c4_MemoSet::removeRows(int row, int count) {
  const size_t first = lowerBound(row);
  // Entries in [row, row + count) are erased and later rows drop by count. Example: {1, 7, 11}
  // with removeRows(5, 3) erases 7 and leaves {1, 8}.
  const size_t last = lowerBound(row + count);
  entries_.erase(entries_.begin() + static_cast<long>(first),
                 entries_.begin() + static_cast<long>(last));
  for (size_t i = first; i < entries_.size(); ++i) entries_[i].row -= count;
}

void c4_MemoSet::releaseSegments() {
  // Entries still held only as a location have no column and are skipped.
  for (Entry& entry : entries_) {
    if (entry.column) entry.column->releaseSegments();
  }
}
