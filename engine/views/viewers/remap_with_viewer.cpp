// c4_RemapWithViewer: a view's rows in the order a map view gives.

#include "views/viewers/remap_with_viewer.h"

#include <climits>
#include <cstdint>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "views/viewers/source_cells.h"

// The layout is cloned from the parent, while the row count comes from map_.
c4_RemapWithViewer::c4_RemapWithViewer(const c4_ViewHandle& parent,
                                       const c4_ViewHandle& map)
    : c4_LayoutViewer(parent.clone()), parent_(parent), map_(map) {}

int c4_RemapWithViewer::sourceRow(int row) const {
  // The map row's range is checked here, but the index found is not checked against the source's
  // row count.
  if (!c4_SourceCells::hasRow(map_, row) || map_.propertyCount() == 0)
    return -1;
  const c4_Prop& prop = map_.nthProperty(0);
  const char type = prop.typeCode();
  // Other types would give the bits of fractions, texts or subviews.
  if (type != 'I' && type != 'L') return -1;
  const c4_CellRef cell = map_.cell(row, prop);
  const int64_t index = type == 'L' ? cell.asLong() : cell.asInt();
  // An L value outside [0, INT_MAX], such as 2^31, gives -1 rather than a wrapped int.
  return index >= 0 && index <= INT_MAX ? static_cast<int>(index) : -1;
}

bool c4_RemapWithViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  // The -1 for an unnamed row is passed on to readFrom and writeTo along with any other index.
  return readFrom(parent_, sourceRow(row), column, bytes);
}

bool c4_RemapWithViewer::writeItem(int row, int column,
                                   const c4_ByteBuf& bytes) {
  return writeTo(parent_, sourceRow(row), column, bytes);
}
