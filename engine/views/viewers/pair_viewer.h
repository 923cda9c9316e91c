// c4_PairViewer: row i of a view beside row i of another. The rows are
// the first view's; the columns are the first view's, then those of the
// other's properties that the first lacks. A row past the other view's
// end shows default values in the other's columns and takes no writes
// there.
//
// Cells are written to the view that owns the column. Rows are inserted
// into and removed from both views at the same position (each view
// receives the values of its own properties), and only where both views
// have the rows; a pair of a view with itself changes it once. When one
// view refuses the change (a read-only view), the other is put back as
// it was.

#ifndef DORVANE_VIEWS_VIEWERS_PAIR_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_PAIR_VIEWER_H_

#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_PairViewer : public c4_LayoutViewer {
 public:
  c4_PairViewer(const c4_ViewHandle& parent, const c4_ViewHandle& other);

  int rowCount() override { return parent_.rowCount(); }
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;
  bool addRows(int pos, const c4_RowCursor& row, int count) override;
  bool dropRows(int pos, int count) override;

 private:
  // The view that holds column.
  const c4_ViewHandle& owner(int column) const {
    return column < parentColumns_ ? parent_ : other_;
  }
  bool sameView() const { return parent_.sequence() == other_.sequence(); }
  // Whether view took the removal of count rows at pos.
  static bool removedFrom(c4_ViewHandle view, int pos, int count);

  c4_ViewHandle parent_;
  c4_ViewHandle other_;
  int parentColumns_;  // the first columns of the layout are parent_'s
};

#endif  // DORVANE_VIEWS_VIEWERS_PAIR_VIEWER_H_
