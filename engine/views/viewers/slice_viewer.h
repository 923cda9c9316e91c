// c4_SliceViewer: the rows first, first + step, ... of a view that lie
// below limit (a negative limit: the view's current row count); a
// negative step gives the same rows in reverse order, a step of 0 none.
// A negative first counts as 0, and the limit is clipped to the source's
// current row count at every use, so the slice follows its source as it
// grows and shrinks and never shows a row past its end.
//
// Cells are the source's, read and written at the mapped row. With a
// step of 1 rows can be inserted and removed through the slice: at the
// source position first + pos, moving a non-negative limit along (an
// inserted row brings the values of the source's properties only); a
// slice whose first row lies past the source's end takes no rows, and
// a change the source refuses leaves the limit as it was.

#ifndef DORVANE_VIEWS_VIEWERS_SLICE_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_SLICE_VIEWER_H_

#include <cstdint>

#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_SliceViewer : public c4_LayoutViewer {
 public:
  c4_SliceViewer(const c4_ViewHandle& parent, int first, int limit, int step);

  int rowCount() override;
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;
  bool addRows(int pos, const c4_RowCursor& row, int count) override;
  bool dropRows(int pos, int count) override;

 private:
  // The rows of the source that the slice covers now: [first, end).
  struct Span {
    int64_t first;
    int64_t end;
  };
  Span span() const;
  int64_t countIn(const Span& span) const;
  // The source row shown as row, or -1 when row lies outside the slice.
  int sourceRow(int row) const;

  c4_ViewHandle parent_;
  int first_;
  int limit_;
  int step_;
};

#endif  // DORVANE_VIEWS_VIEWERS_SLICE_VIEWER_H_
