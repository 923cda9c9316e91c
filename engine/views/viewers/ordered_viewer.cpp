// c4_OrderedViewer: a view kept in key order by bisection.

#include "views/viewers/ordered_viewer.h"

#include <algorithm>
#include <vector>

#include "core/row_value.h"
#include "views/viewers/source_cells.h"

namespace {

std::vector<c4_Prop> leadingProps(const c4_ViewHandle& view, int count) {
  // Clamps the key count to at least 1 and at most the view's columns. For a three-column view, 0
  // gives the first column and 5 gives all three. A view without columns gets no keys.
  count = std::min(std::max(count, 1), view.propertyCount());
  std::vector<c4_Prop> props;
  for (int i = 0; i < count; ++i) props.push_back(view.nthProperty(i));
  return props;
}

}  // namespace

c4_OrderedViewer::c4_OrderedViewer(const c4_ViewHandle& base, int numKeys)
    : c4_LayoutViewer(base.clone()),
      base_(base),
      keys_(base, leadingProps(base, numKeys)) {}

int c4_OrderedViewer::lowerBound(const c4_KeyOrder::Values& key) {
  // The first row that does not sort before key. The bisection assumes base_ is in key order.
  return c4_KeyOrder::bisect(
      base_.rowCount(), [&](int row) { return keys_.compare(row, key) < 0; });
}

int c4_OrderedViewer::findKey(const c4_RowCursor& cursor, int& count) {
  // Returns -1 and leaves count unset when the cursor lacks a key property with the base's type.
  if (!keys_.coveredBy(cursor)) return -1;
  const c4_KeyOrder::Values key = keys_.valuesOf(cursor);
  const int first = lowerBound(key);
  // Only rows that compare equal count, so a base out of order never
  // reports a row whose key differs.
  count = 0;
  while (first + count < base_.rowCount() &&
         keys_.compare(first + count, key) == 0)
    ++count;
  return first;
}

bool c4_OrderedViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  return readFrom(base_, row, column, bytes);
}

bool c4_OrderedViewer::writeItem(int row, int column, const c4_ByteBuf& bytes) {
  const c4_Prop* prop = columnProp(column);
  // A column that is not a key, or lies outside the layout, is written in place without moving the
  // row.
  if (prop == nullptr || !keys_.isKey(prop->propId()))
    return writeTo(base_, row, column, bytes);
  c4_ByteBuf current;
  // Writing a key with its current bytes keeps the row where it is.
  if (c4_SourceCells::read(base_, row, prop->propId(), current) &&
      current == bytes)
    return true;
  return writeTo(base_, row, column, bytes) && reposition(row);
}

bool c4_OrderedViewer::writeRow(int row, const c4_RowCursor& values) {
  if (!c4_SourceCells::hasRow(base_, row)) return false;
  // Checked before writing, because once the row is written its key bytes equal values.
  const bool moves = !keys_.sameBytes(row, values);
  const bool written = writeRowTo(base_, row, values);
  return (!moves || reposition(row)) && written;
}

bool c4_OrderedViewer::reposition(int row) {
  // The row is copied before removeAt drops it. addRows then puts it back at its key's position,
  // overwriting a row whose key compares equal.
  const c4_RowValue copy(base_.row(row));
  base_.removeAt(row, 1);
  return addRows(0, copy, 1);
}

// The position is ignored, because the key decides where the row goes.
bool c4_OrderedViewer::addRows(int, const c4_RowCursor& row, int count) {
  if (count < 0) return false;
  if (count == 0) return true;
  // A copy first: the row may be one of this view's.
  const c4_RowCursor& copy = c4_SourceCells::copyRow(base_, row, rowCopy_);
  const c4_KeyOrder::Values key = keys_.valuesOf(copy);
  const int at = lowerBound(key);
  // A row whose key compares equal (texts ignoring case) is overwritten rather than joined by a
  // second row.
  if (at < base_.rowCount() && keys_.compare(at, key) == 0)
    return base_.setAtGrow(at, copy);
  return base_.insertAt(at, copy, 1);
}

bool c4_OrderedViewer::dropRows(int pos, int count) {
  // Checks count against rowCount minus pos so that pos plus count cannot overflow.
  if (pos < 0 || count < 0 || count > base_.rowCount() - pos) return false;
  base_.removeAt(pos, count);
  return true;
}
