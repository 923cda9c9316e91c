// c4_RenameViewer: a view with one property renamed.

#include "views/viewers/rename_viewer.h"

#include <utility>

#include "views/viewers/source_cells.h"

// Computes the layout and the per-column sources in one pass first, so the base class can take the
// layout while sources_ gets the list that matches it.
c4_RenameViewer::c4_RenameViewer(const c4_ViewHandle& parent,
                                 const c4_Prop& oldProp, const c4_Prop& newProp)
    : c4_RenameViewer(parent, renamed(parent, oldProp, newProp)) {}

c4_RenameViewer::c4_RenameViewer(const c4_ViewHandle& parent, Renamed renamed)
    : c4_LayoutViewer(renamed.layout),
      parent_(parent),
      sources_(std::move(renamed.sources)) {}

// Walks the parent's properties in order; for a, b, c renaming a to c: a shows as c (column 0,
// source a), b as column 1, and the parent's own c finds c already shown and is dropped, giving c,
// b with sources a, b.
c4_RenameViewer::Renamed c4_RenameViewer::renamed(const c4_ViewHandle& parent,
                                                  const c4_Prop& oldProp,
                                                  const c4_Prop& newProp) {
  Renamed result;
  for (int i = 0; i < parent.propertyCount(); ++i) {
    const c4_Prop& own = parent.nthProperty(i);
    const c4_Prop& shown = own.propId() == oldProp.propId() ? newProp : own;
    // A property already shown (or one without an id) adds no column.
    const int before = result.layout.propertyCount();
    // A result equal to the count before means a column was appended; only then is its source
    // recorded, so sources stays index-aligned with the layout's columns.
    if (result.layout.addProperty(shown) == before)
      result.sources.push_back(own);
  }
  return result;
}

const c4_Prop* c4_RenameViewer::sourceProp(int column) const {
  if (column < 0 || column >= static_cast<int>(sources_.size())) return nullptr;
  return &sources_[static_cast<size_t>(column)];
}

// Reads the cell of the column's original property at the same row; a column outside the layout,
// or a row outside the parent, gives false.
bool c4_RenameViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  const c4_Prop* prop = sourceProp(column);
  return prop != nullptr &&
         c4_SourceCells::read(parent_, row, prop->propId(), bytes);
}

// Writes through the source's own property, its name and type, not the shown one, so the parent's
// existing column changes and no column is added.
bool c4_RenameViewer::writeItem(int row, int column, const c4_ByteBuf& bytes) {
  const c4_Prop* prop = sourceProp(column);
  return prop != nullptr && c4_SourceCells::write(parent_, row, *prop, bytes);
}
