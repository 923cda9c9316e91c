// c4_CustomViewer: computes the rows and cells of a view on demand from
// other views. A viewer is shown to the rest of the engine as an ordinary
// view by c4_CustomSeq (custom_seq.h), whose columns forward every cell
// access to the viewer; the computed views of c4_ViewHandle (slices,
// products, pairs, groupings, joins, ...) are viewers in viewers/.
//
// Columns are addressed by their position in structure(). Rows and
// columns passed in may lie outside the view (a derived view built on a
// computed one keeps the rows it saw at its creation), and the sources may
// have shrunk since a viewer computed its row mapping: a viewer checks
// every row it reads or writes against its sources' current row counts
// and reads no value (false) where nothing lies behind a row.
//
// Values handed out by readItem follow the engine's rule for cell bytes:
// a value of at most 8 bytes is held in the buffer itself; a longer one
// may borrow the source column's memory, valid until that column changes.

#ifndef DORVANE_VIEWS_CUSTOM_VIEWER_H_
#define DORVANE_VIEWS_CUSTOM_VIEWER_H_

#include "core/byte_buf.h"
#include "core/row_cursor.h"
#include "core/view_handle.h"

class c4_CustomViewer {
 public:
  c4_CustomViewer() = default;
  c4_CustomViewer(const c4_CustomViewer&) = delete;
  c4_CustomViewer& operator=(const c4_CustomViewer&) = delete;
  virtual ~c4_CustomViewer();

  // A view whose properties, in order, are the computed view's columns.
  // Asked once, when the view is made; its rows are ignored.
  virtual c4_ViewHandle structure() = 0;
  virtual int rowCount() = 0;
  // The first row that may match key, with count set to the number of
  // rows from there that may; negative when the viewer cannot narrow. The
  // base answers all rows.
  virtual int findKey(const c4_RowCursor& key, int& count);
  // The value of row's cell in column; false when there is none (the
  // column then shows its type's default value).
  virtual bool readItem(int row, int column, c4_ByteBuf& bytes) = 0;
  // Each of these reports whether it made the change; false means nothing
  // changed anywhere. The base refuses.
  virtual bool writeItem(int row, int column, const c4_ByteBuf& bytes);
  // Replaces row by values, a row holding every column's property in
  // structure order. The base writes column by column with writeItem and
  // reports whether every column took its value; a viewer whose writes
  // move rows replaces the row as a whole instead.
  virtual bool writeRow(int row, const c4_RowCursor& values);
  // Inserts count copies of row at position pos.
  virtual bool addRows(int pos, const c4_RowCursor& row, int count);
  virtual bool dropRows(int pos, int count);
};

#endif  // DORVANE_VIEWS_CUSTOM_VIEWER_H_
