// c4_JoinPropViewer: the rows of a view's subviews, each beside the row
// that holds it.

#include "views/viewers/join_prop_viewer.h"

#include <climits>
#include <utility>

#include "core/cell_ref.h"
#include "core/sequence.h"
#include "views/viewers/source_cells.h"

// Delegating lets columnsOf run once and feed both the base layout and fromSubview_.
c4_JoinPropViewer::c4_JoinPropViewer(const c4_ViewHandle& parent,
                                     const c4_Prop& subview, bool outer)
    : c4_JoinPropViewer(parent, subview, outer, columnsOf(parent, subview)) {}

c4_JoinPropViewer::c4_JoinPropViewer(const c4_ViewHandle& parent,
                                     const c4_Prop& subview, bool outer,
                                     Columns columns)
    : c4_LayoutViewer(columns.layout),
      parent_(parent),
      subview_(subview),
      fromSubview_(std::move(columns.fromSubview)) {
  // Every result row is fixed here, so later changes to the source add no rows.
  addRows(outer);
}

// The column holding subviews under the property, or -1.
int c4_JoinPropViewer::subviewColumn(const c4_ViewHandle& parent,
                                     const c4_Prop& subview) {
  const int column = parent.sequence()->findColumn(subview.propId());
  // A column of that name holding anything but subviews counts as missing.
  if (column < 0 || parent.nthProperty(column).typeCode() != 'V') return -1;
  return column;
}

// An empty view when the row or the subview column is missing.
c4_ViewHandle c4_JoinPropViewer::subviewIn(const c4_ViewHandle& parent, int row,
                                           const c4_Prop& subview) {
  // An empty handle has no rows and no properties, so callers read it as an empty subview.
  if (!c4_SourceCells::hasRow(parent, row) ||
      subviewColumn(parent, subview) < 0)
    return c4_ViewHandle();
  return c4_CellRef(parent.row(row), subview).asView();
}

// The source's columns in order, the subview column replaced by those of
// row 0's subview; a property met twice shows once, where first met.
c4_JoinPropViewer::Columns c4_JoinPropViewer::columnsOf(
    const c4_ViewHandle& parent, const c4_Prop& subview) {
  Columns columns;
  auto add = [&columns](const c4_Prop& prop, bool fromSubview) {
    // addProperty returns the column's index, and a new one equals the old count. A repeated
    // property keeps its first column, so fromSubview stays one entry per layout column.
    const int before = columns.layout.propertyCount();
    if (columns.layout.addProperty(prop) == before)
      columns.fromSubview.push_back(fromSubview ? 1 : 0);
  };
  for (int i = 0; i < parent.propertyCount(); ++i) {
    const c4_Prop& own = parent.nthProperty(i);
    if (own.propId() != subview.propId()) {
      add(own, false);
      continue;
    }
    // Without a source row 0, this view has no properties, and the subview column vanishes.
    const c4_ViewHandle first = subviewIn(parent, 0, subview);
    for (int k = 0; k < first.propertyCount(); ++k)
      add(first.nthProperty(k), true);
  }
  return columns;
}

void c4_JoinPropViewer::addRows(bool outer) {
  const int rows = parent_.rowCount();
  for (int j = 0; j < rows; ++j) {
    const int k = subviewIn(parent_, j, subview_).rowCount();
    // Outer keeps an empty subview's row with -1, so its subview cells read as missing.
    if (k == 0 && outer) {
      baseRow_.push_back(j);
      subRow_.push_back(-1);
    }
    // The cap keeps rowCount's cast to int in range.
    for (int i = 0; i < k && baseRow_.size() < INT_MAX; ++i) {
      baseRow_.push_back(j);
      subRow_.push_back(i);
    }
  }
}

bool c4_JoinPropViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  if (row < 0 || row >= rowCount() || columnProp(column) == nullptr)
    return false;
  const int base = baseRow_[static_cast<size_t>(row)];
  if (!fromSubview_[static_cast<size_t>(column)])
    return readFrom(parent_, base, column, bytes);
  const int sub = subRow_[static_cast<size_t>(row)];
  // Row -1 reads nothing, and rows lost from a subview read through an empty or shorter view.
  return sub >= 0 &&
         readFrom(subviewIn(parent_, base, subview_), sub, column, bytes);
}
