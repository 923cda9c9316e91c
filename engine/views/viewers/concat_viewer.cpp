// c4_ConcatViewer: one view's rows followed by another's.

#include "views/viewers/concat_viewer.h"

#include <climits>
#include <cstdint>

// The layout is a clone of the parent's, so the concatenation's columns are the parent's
// properties; the other view's own properties are not added.
c4_ConcatViewer::c4_ConcatViewer(const c4_ViewHandle& parent,
                                 const c4_ViewHandle& other)
    : c4_LayoutViewer(parent.clone()), parent_(parent), other_(other) {}

int c4_ConcatViewer::rowCount() {
  // Summed in 64 bits so that two counts near INT_MAX cannot overflow; for example INT_MAX + 1
  // rows clamps to INT_MAX.
  const int64_t rows =
      static_cast<int64_t>(parent_.rowCount()) + other_.rowCount();
  return rows > INT_MAX ? INT_MAX : static_cast<int>(rows);
}

bool c4_ConcatViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  // Counts are read on each call, so rows added to or removed from either view take effect at
  // once.
  const int first = parent_.rowCount();
  if (row < first) return readFrom(parent_, row, column, bytes);
  return readFrom(other_, row - first, column, bytes);
}

bool c4_ConcatViewer::writeItem(int row, int column, const c4_ByteBuf& bytes) {
  // Same split as readItem: row 1 with a parent of 1 row is row 0 of the other view.
  const int first = parent_.rowCount();
  if (row < first) return writeTo(parent_, row, column, bytes);
  return writeTo(other_, row - first, column, bytes);
}
