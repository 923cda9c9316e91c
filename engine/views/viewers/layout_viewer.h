// c4_LayoutViewer: the base of viewers whose columns are fixed when they
// are made, as a layout view (its properties are the columns, its rows
// unused). It reads and writes a column's cells in a source view by the
// column's property id, checked as c4_SourceCells does, so a column that
// lies outside the layout, a row outside the source or a property the
// source lacks give no value and take no write.

#ifndef DORVANE_VIEWS_VIEWERS_LAYOUT_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_LAYOUT_VIEWER_H_

#include "core/byte_buf.h"
#include "core/prop.h"
#include "core/row_cursor.h"
#include "core/view_handle.h"
#include "views/custom_viewer.h"

class c4_LayoutViewer : public c4_CustomViewer {
 public:
  c4_ViewHandle structure() override { return layout_; }

 protected:
  explicit c4_LayoutViewer(const c4_ViewHandle& layout) : layout_(layout) {}

  const c4_ViewHandle& layout() const { return layout_; }
  // The property of column, or null when column lies outside the layout.
  const c4_Prop* columnProp(int column) const;
  // column's cell in row of source.
  bool readFrom(const c4_ViewHandle& source, int row, int column,
                c4_ByteBuf& bytes) const;
  bool writeTo(const c4_ViewHandle& source, int row, int column,
               const c4_ByteBuf& bytes) const;
  // Writes every column into row of source from values, a row holding
  // each column's property; false when a column was refused (the others
  // keep their new values).
  bool writeRowTo(const c4_ViewHandle& source, int row,
                  const c4_RowCursor& values) const;

 private:
  c4_ViewHandle layout_;
};

#endif  // DORVANE_VIEWS_VIEWERS_LAYOUT_VIEWER_H_
