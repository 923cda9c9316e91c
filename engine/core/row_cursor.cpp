// c4_RowCursor: value ordering of rows, decided by the left row's sequence.

#include "core/row_cursor.h"

#include "core/sequence.h"

int c4_RowCursor::compare(const c4_RowCursor& other) const {
  return sequence->compareRow(index, other);
}
