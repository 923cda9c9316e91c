// c4_ReadOnlyViewer: a view that takes no changes.

#include "views/viewers/read_only_viewer.h"

// The layout is cloned from the parent, so the properties match the source's.
c4_ReadOnlyViewer::c4_ReadOnlyViewer(const c4_ViewHandle& parent)
    : c4_LayoutViewer(parent.clone()), parent_(parent) {}

int c4_ReadOnlyViewer::findKey(const c4_RowCursor& key, int& count) {
  int first = 0;
  count = parent_.rowCount();
  // The search starts over all the source's rows; when the source reports that no row can match,
  // count becomes 0, which leaves an empty range.
  if (parent_.narrowSearch(key, first, count) < 0) count = 0;
  return first;
}

bool c4_ReadOnlyViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  return readFrom(parent_, row, column, bytes);
}
