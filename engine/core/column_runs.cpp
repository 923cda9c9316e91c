// Walking a column's bytes as contiguous runs (see column_runs.h).

#include "core/column_runs.h"

#include <algorithm>

#include "core/column_data.h"

// Clamping both ends means that from 50, to 10 yields an empty range.
c4_ColumnRuns::c4_ColumnRuns(c4_ColumnData& column, int from, int to)
    : column_(column),
      offset_(std::clamp(from, 0, column.columnSize())),
      end_(std::clamp(to, 0, column.columnSize())),
      run_(nullptr),
      length_(0) {}

void c4_ColumnRuns::startRun(int limit) {
  // Skips past the previous run; the initial length_ of 0 starts the first run at from.
  offset_ += length_;
  length_ = std::max(
      0, std::min({column_.contiguousAt(offset_), end_ - offset_, limit}));
  run_ = length_ > 0 ? column_.readPtr(offset_) : nullptr;
}

bool c4_ColumnRuns::next() {
  startRun(end_);
  if (length_ <= 0) return false;
  // Keeps joining while the following segment begins exactly at the run's end in memory, capping
  // each piece at end_.
  for (int at = offset_ + length_; at < end_; at = offset_ + length_) {
    if (column_.readPtr(at) != run_ + length_) break;
    length_ += std::min(column_.contiguousAt(at), end_ - at);
  }
  return true;
}

bool c4_ColumnRuns::next(int limit) {
  startRun(limit);
  return length_ > 0;
}

uint8_t* c4_ColumnRuns::writableRun() {
  if (length_ <= 0) return nullptr;
  // Only the first segment's part of the run is made writable; next() resumes after it.
  length_ = std::min(length_, column_.contiguousAt(offset_));
  uint8_t* run = column_.writablePtr(offset_);
  run_ = run;
  return run;
}
