// c4_LayoutViewer: cells of fixed columns, found by id in source views.

#include "views/viewers/layout_viewer.h"

#include "core/cell_ref.h"
#include "views/viewers/source_cells.h"

const c4_Prop* c4_LayoutViewer::columnProp(int column) const {
  // Returns null for a negative column or one at or past the layout's property count.
  if (column < 0 || column >= layout_.propertyCount()) return nullptr;
  return &layout_.nthProperty(column);
}

bool c4_LayoutViewer::readFrom(const c4_ViewHandle& source, int row, int column,
                               c4_ByteBuf& bytes) const {
  const c4_Prop* prop = columnProp(column);
  return prop != nullptr &&
         c4_SourceCells::read(source, row, prop->propId(), bytes);
}

bool c4_LayoutViewer::writeTo(const c4_ViewHandle& source, int row, int column,
                              const c4_ByteBuf& bytes) const {
  const c4_Prop* prop = columnProp(column);
  return prop != nullptr && c4_SourceCells::write(source, row, *prop, bytes);
}

bool c4_LayoutViewer::writeRowTo(const c4_ViewHandle& source, int row,
                                 const c4_RowCursor& values) const {
  bool written = true;
  c4_ByteBuf value;
  for (int c = 0; c < layout_.propertyCount(); ++c) {
    // Empty bytes write the default.
    if (!c4_CellRef(values, layout_.nthProperty(c)).read(value))
      value = c4_ByteBuf();
    // writeTo is placed before && so that it still runs after an earlier column fails. A failure
    // only turns written false.
    written = writeTo(source, row, c, value) && written;
  }
  return written;
}
