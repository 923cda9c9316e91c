// c4_PairViewer: two views side by side, row by row.

#include "views/viewers/pair_viewer.h"

#include <algorithm>

#include "core/row_value.h"
#include "views/viewers/extended_layout.h"
#include "views/viewers/source_cells.h"

// The layout holds parent's properties, then the other's properties that parent lacks;
// parentColumns_ marks that split, and owner() uses it to route each column.
c4_PairViewer::c4_PairViewer(const c4_ViewHandle& parent,
                             const c4_ViewHandle& other)
    : c4_LayoutViewer(c4_extendedLayout(parent, other)),
      parent_(parent),
      other_(other),
      parentColumns_(parent.propertyCount()) {}

// Only parent_'s row range is checked here, since the rows are parent_'s; the column picks the
// view through owner().
bool c4_PairViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  if (row < 0 || row >= rowCount()) return false;
  return readFrom(owner(column), row, column, bytes);
}

bool c4_PairViewer::writeItem(int row, int column, const c4_ByteBuf& bytes) {
  if (row < 0 || row >= rowCount()) return false;
  return writeTo(owner(column), row, column, bytes);
}

bool c4_PairViewer::addRows(int pos, const c4_RowCursor& row, int count) {
  // Rows can change only where both views have them. For example, with 3 and 1 rows, an insert at
  // pos 2 is refused.
  const int rows = std::min(parent_.rowCount(), other_.rowCount());
  if (pos < 0 || pos > rows || count < 0) return false;
  // Both copies are taken before either view changes.
  const c4_RowValue forParent = c4_SourceCells::rowFor(parent_, row);
  const c4_RowValue forOther = c4_SourceCells::rowFor(other_, row);
  // parent_ goes first; if other_ then refuses, the rows just inserted into parent_ are removed,
  // so both views end as they began.
  if (!parent_.insertAt(pos, forParent, count)) return false;
  if (sameView() || other_.insertAt(pos, forOther, count)) return true;
  parent_.removeAt(pos, count);
  return false;
}

bool c4_PairViewer::dropRows(int pos, int count) {
  const int rows = std::min(parent_.rowCount(), other_.rowCount());
  // When pos is past rows, rows - pos is negative and any count fails the check. For example, with
  // rows = 1, removeAt(0, 2) fails because 2 > 1.
  if (pos < 0 || count < 0 || count > rows - pos) return false;
  if (count == 0) return true;
  // Kept to be put back should the other view refuse.
  const c4_ViewHandle removed =
      sameView() ? c4_ViewHandle() : parent_.slice(pos, pos + count).copy();
  if (!removedFrom(parent_, pos, count)) return false;
  if (sameView() || removedFrom(other_, pos, count)) return true;
  // The rows copied before the removal are put back at the same position.
  parent_.insertViewAt(pos, removed);
  return false;
}

// removeAt reports nothing here, so success is judged by the row count: it drops by count only
// when the view took the removal.
bool c4_PairViewer::removedFrom(c4_ViewHandle view, int pos, int count) {
  const int rows = view.rowCount();
  view.removeAt(pos, count);
  return view.rowCount() == rows - count;
}
