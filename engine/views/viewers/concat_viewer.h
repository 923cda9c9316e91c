// c4_ConcatViewer: the rows of a view, then the rows of another, both
// through the first view's properties. A property the other view lacks
// shows its default value in the other's rows and cannot be written
// there. Cells are read and written in the view that holds the row; rows
// cannot be inserted or removed.

#ifndef DORVANE_VIEWS_VIEWERS_CONCAT_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_CONCAT_VIEWER_H_

#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_ConcatViewer : public c4_LayoutViewer {
 public:
  c4_ConcatViewer(const c4_ViewHandle& parent, const c4_ViewHandle& other);

  // Clamped to INT_MAX.
  int rowCount() override;
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;

 private:
  c4_ViewHandle parent_;
  c4_ViewHandle other_;
};

#endif  // DORVANE_VIEWS_VIEWERS_CONCAT_VIEWER_H_
