// c4_JoinPropViewer: a view flattened on a subview property: one row per
// row of each source row's subview, in source order, showing the source
// row's cells with the subview property replaced in place by the columns
// of the subview in source row 0. A source row whose subview is empty
// gives no row, or, with outer set, one row whose subview columns hold
// defaults. So does a row when the source lacks the subview property or
// holds other than subviews in it (its column is then simply left out).
// A subview that lacks one of the columns shows that column's default.
//
// The rows are found once, when the viewer is made; the source and its
// subviews must keep their rows while the result is in use (rows they
// lose read as defaults). Nothing can be changed through the result.

#ifndef DORVANE_VIEWS_VIEWERS_JOIN_PROP_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_JOIN_PROP_VIEWER_H_

#include <cstdint>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_JoinPropViewer : public c4_LayoutViewer {
 public:
  c4_JoinPropViewer(const c4_ViewHandle& parent, const c4_Prop& subview,
                    bool outer);

  int rowCount() override { return static_cast<int>(baseRow_.size()); }
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;

 private:
  // The layout, and per column whether it comes from the subviews.
  struct Columns {
    c4_ViewHandle layout;
    std::vector<uint8_t> fromSubview;
  };
  static int subviewColumn(const c4_ViewHandle& parent, const c4_Prop& subview);
  static c4_ViewHandle subviewIn(const c4_ViewHandle& parent, int row,
                                 const c4_Prop& subview);
  static Columns columnsOf(const c4_ViewHandle& parent, const c4_Prop& subview);
  c4_JoinPropViewer(const c4_ViewHandle& parent, const c4_Prop& subview,
                    bool outer, Columns columns);
  void addRows(bool outer);

  c4_ViewHandle parent_;
  c4_Prop subview_;
  std::vector<uint8_t> fromSubview_;  // per layout column
  // Per row: the source row, and the row of its subview (-1: none).
  std::vector<int> baseRow_;
  std::vector<int> subRow_;
};

#endif  // DORVANE_VIEWS_VIEWERS_JOIN_PROP_VIEWER_H_
