// c4_CustomViewer: the answers of viewers that cannot narrow searches or
// take changes.

#include "views/custom_viewer.h"

#include "core/cell_ref.h"
#include "core/handler.h"
#include "core/sequence.h"

c4_CustomViewer::~c4_CustomViewer() = default;

// Answers the whole view, rows 0 to rowCount() - 1, so a narrowed search keeps its range
// unchanged.
int c4_CustomViewer::findKey(const c4_RowCursor&, int& count) {
  count = rowCount();
  return 0;
}

bool c4_CustomViewer::writeItem(int, int, const c4_ByteBuf&) { return false; }

// Columns are taken by position from the values' own sequence. A column the values row cannot read
// is written as an empty buffer.
bool c4_CustomViewer::writeRow(int row, const c4_RowCursor& values) {
  c4_Sequence* columns = values.sequence;
  bool written = true;
  c4_ByteBuf value;
  for (int c = 0; c < columns->handlerCount(); ++c) {
    if (!c4_CellRef(values, columns->handlerAt(c)->property()).read(value))
      value = c4_ByteBuf();
    // writeItem comes first, so every column is still tried after one refuses.
    written = writeItem(row, c, value) && written;
  }
  return written;
}

bool c4_CustomViewer::addRows(int, const c4_RowCursor&, int) { return false; }

bool c4_CustomViewer::dropRows(int, int) { return false; }
