// c4_RowValue: a one-row private table standing for a detached row.

#include "core/row_value.h"

#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/prop.h"

namespace {

c4_RowCursor newPrivateRow() {
  c4_HandlerSeq* table = new c4_HandlerSeq();
  // A sequence starts with a use count of 0, so this reference is the row value's only one, and
  // release in the destructor deletes the table.
  table->addRef();
  // The table gets its single row with no columns; columns are added as cells are first written.
  table->setRowCount(1);
  return c4_RowCursor(table, 0);
}

}  // namespace

c4_RowValue::c4_RowValue() : cursor_(newPrivateRow()) {}

c4_RowValue::c4_RowValue(const c4_RowCursor& cursor)
    : cursor_(newPrivateRow()) {
  table()->setRowFrom(0, cursor);
}

c4_RowValue::c4_RowValue(const c4_RowValue& other)
    : c4_RowValue(other.cursor()) {}

c4_RowValue::~c4_RowValue() { table()->release(); }

c4_RowValue& c4_RowValue::operator=(const c4_RowCursor& cursor) {
  // Assigning a row value its own row is skipped, leaving every value as it is.
  if (!cursor.isSameRow(cursor_)) table()->setRowFrom(0, cursor);
  return *this;
}

c4_RowValue& c4_RowValue::operator=(const c4_RowValue& other) {
  return *this = other.cursor();
}

c4_RowValue c4_RowValue::of(const c4_Prop& prop, int32_t value) {
  c4_RowValue row;
  row.cell(prop).setInt(value);
  return row;
}

c4_RowValue c4_RowValue::of(const c4_Prop& prop, const char* text) {
  c4_RowValue row;
  row.cell(prop).setText(text);
  return row;
}

void c4_RowValue::mergeFrom(const c4_RowCursor& cursor) {
  c4_Sequence* source = cursor.sequence;
  // Only the source's sequence is checked: any cursor into this private table counts as the row
  // itself.
  if (source == table()) return;  // merging the row into itself
  for (int i = 0; i < source->handlerCount(); ++i) {
    const c4_Prop& prop = source->handlerAt(i)->property();
    c4_CellRef(cursor_, prop).assignFrom(c4_CellRef(cursor, prop));
  }
}

c4_RowValue operator+(const c4_RowCursor& a, const c4_RowCursor& b) {
  // Copying a first puts a's properties first; merging b afterwards overwrites the values both
  // rows share.
  c4_RowValue row(a);
  row.mergeFrom(b);
  return row;
}
