// c4_SliceViewer: every step-th row of a range of a view.

#include "views/viewers/slice_viewer.h"

#include <algorithm>
#include <climits>

#include "core/row_value.h"
#include "views/viewers/source_cells.h"

c4_SliceViewer::c4_SliceViewer(const c4_ViewHandle& parent, int first,
                               int limit, int step)
    : c4_LayoutViewer(parent.clone()),
      parent_(parent),
      first_(first),
      limit_(limit),
      step_(step) {}

c4_SliceViewer::Span c4_SliceViewer::span() const {
  const int64_t rows = parent_.rowCount();
  const int64_t first = std::max(first_, 0);
  const int64_t limit = limit_ < 0 ? rows : std::min<int64_t>(limit_, rows);
  return Span{first, std::max(limit, first)};
}

// Arithmetic in 64 bits: a step of INT_MIN has no 32-bit magnitude.
int64_t c4_SliceViewer::countIn(const Span& span) const {
  const int64_t s = step_ < 0 ? -static_cast<int64_t>(step_) : step_;
  if (s == 0) return 0;
  return (s + span.end - span.first - 1) / s;
}

int c4_SliceViewer::rowCount() { return static_cast<int>(countIn(span())); }

int c4_SliceViewer::sourceRow(int row) const {
  const Span s = span();
  const int64_t n = countIn(s);
  if (row < 0 || row >= n) return -1;
  // A negative step shows the same rows as its magnitude, last first.
  const int64_t k = step_ > 0 ? row : n - 1 - row;
  const int64_t magnitude = step_ < 0 ? -static_cast<int64_t>(step_) : step_;
  return static_cast<int>(s.first + k * magnitude);
}

bool c4_SliceViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  return readFrom(parent_, sourceRow(row), column, bytes);
}

bool c4_SliceViewer::writeItem(int row, int column, const c4_ByteBuf& bytes) {
  return writeTo(parent_, sourceRow(row), column, bytes);
}

bool c4_SliceViewer::addRows(int pos, const c4_RowCursor& row, int count) {
  if (step_ != 1 || pos < 0 || pos > rowCount() || count < 0) return false;
  if (limit_ >= 0 && count > INT_MAX - limit_) return false;
  // A slice that starts past the source's end has no source position.
  const int64_t at = span().first + pos;
  if (at > parent_.rowCount()) return false;
  // A copy: the row may be one of this slice's, which the insert shifts.
  const c4_RowValue copy = c4_SourceCells::rowFor(parent_, row);
  if (!parent_.insertAt(static_cast<int>(at), copy, count)) return false;
  if (limit_ >= 0) limit_ += count;
  return true;
}

bool c4_SliceViewer::dropRows(int pos, int count) {
  if (step_ != 1 || pos < 0 || count < 0 || count > rowCount() - pos)
    return false;
  const int rows = parent_.rowCount();
  parent_.removeAt(static_cast<int>(span().first) + pos, count);
  // A source that refuses (a read-only view) keeps the limit where it is.
  if (parent_.rowCount() != rows - count) return false;
  if (limit_ >= 0) limit_ -= count;
  return true;
}
