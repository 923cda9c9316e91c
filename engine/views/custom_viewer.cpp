// c4_CustomViewer: the answers of viewers that cannot narrow searches or
// take changes.

#include "views/custom_viewer.h"

c4_CustomViewer::~c4_CustomViewer() = default;

int c4_CustomViewer::findKey(const c4_RowCursor&, int& count) {
  count = rowCount();
  return 0;
}

bool c4_CustomViewer::writeItem(int, int, const c4_ByteBuf&) { return false; }

bool c4_CustomViewer::addRows(int, const c4_RowCursor&, int) { return false; }

bool c4_CustomViewer::dropRows(int, int) { return false; }
