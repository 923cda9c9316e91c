// c4_ProductViewer: every row of a view beside every row of another. Row
// r pairs row r / n of the first view with row r % n of the other, where
// n is the other's current row count; the row count (clamped to INT_MAX)
// follows both views. The columns are the first view's, then those of
// the other's properties that the first lacks. Nothing can be changed
// through a product.

#ifndef DORVANE_VIEWS_VIEWERS_PRODUCT_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_PRODUCT_VIEWER_H_

#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_ProductViewer : public c4_LayoutViewer {
 public:
  c4_ProductViewer(const c4_ViewHandle& parent, const c4_ViewHandle& other);

  int rowCount() override;
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;

 private:
  c4_ViewHandle parent_;
  c4_ViewHandle other_;
  int parentColumns_;  // the first columns of the layout are parent_'s
};

#endif  // DORVANE_VIEWS_VIEWERS_PRODUCT_VIEWER_H_
