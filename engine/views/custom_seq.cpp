// c4_CustomSeq: a viewer's columns, row count and changes as a sequence.

#include "views/custom_seq.h"

#include <utility>

#include "core/cell_ref.h"
#include "core/handler.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "views/custom_handler.h"

c4_CustomSeq::c4_CustomSeq(std::unique_ptr<c4_CustomViewer> viewer)
    : c4_HandlerSeq(nullptr), viewer_(std::move(viewer)), ready_(false) {
  const c4_ViewHandle layout = viewer_->structure();
  for (int i = 0; i < layout.propertyCount(); ++i)
    ensureColumn(layout.nthProperty(i));
  ready_ = true;
}

c4_CustomSeq::~c4_CustomSeq() = default;

c4_ViewHandle c4_CustomSeq::viewOf(std::unique_ptr<c4_CustomViewer> viewer) {
  return c4_ViewHandle(new c4_CustomSeq(std::move(viewer)));
}

bool c4_CustomSeq::narrowSearch(const c4_RowCursor& key, int& first,
                                int& count) {
  if (count <= 0) {
    count = 0;
    return false;
  }
  int n = 0;
  const int p = viewer_->findKey(key, n);
  if (p < 0) return true;
  if (n > 0) {
    if (first < p) {
      count -= p - first;
      first = p;
    }
    // In 64 bits: p + n may pass INT_MAX.
    const long long end = static_cast<long long>(p) + n;
    if (end < static_cast<long long>(first) + count)
      count = static_cast<int>(end - first);
    if (count > 0) return true;
  }
  count = 0;
  return false;
}

int c4_CustomSeq::rowCount() { return ready_ ? viewer_->rowCount() : 0; }

bool c4_CustomSeq::insertRowsAt(int index, const c4_RowCursor& cursor,
                                int count) {
  return viewer_->addRows(index, cursor, count);
}

void c4_CustomSeq::eraseRows(int index, int count) {
  viewer_->dropRows(index, count);
}

c4_Handler* c4_CustomSeq::makeHandler(const c4_Prop& prop) {
  if (ready_) return nullptr;
  // Columns are appended in structure order, so this one's index is the
  // current column count.
  return new c4_CustomHandler(prop, *this, handlerCount());
}

bool c4_CustomSeq::writeCell(int index, const c4_Prop& prop,
                             const c4_ByteBuf& bytes) {
  const int column = findColumn(prop.propId());
  if (column < 0) return false;
  return viewer_->writeItem(index, column, bytes);
}

bool c4_CustomSeq::setRowFrom(int index, const c4_RowCursor& cursor) {
  // A copy holding every column in order: the cursor may show a row that
  // the writes change, and may lack some of the columns.
  c4_RowValue row;
  c4_ByteBuf value;
  for (int c = 0; c < handlerCount(); ++c) {
    c4_Handler* column = handlerAt(c);
    if (!c4_CellRef(cursor, column->property()).read(value))
      column->clearedValue(value);
    row.cell(column->property()).write(value);
  }
  return viewer_->writeRow(index, row);
}
