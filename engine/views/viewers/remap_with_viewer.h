// c4_RemapWithViewer: one row per row of a map view, showing the row of
// the source whose index the map row's first property holds (an integer
// property; a 64-bit one is read whole). The rows follow both views as
// they change. A map entry that names no row of the source (negative, or
// past its current row count) shows default values and takes no writes;
// so do all entries of a map that has no properties or whose first
// property is not an integer property (I or L).
// Cells are the source's, read and written at the mapped row; rows
// cannot be inserted or removed.

#ifndef DORVANE_VIEWS_VIEWERS_REMAP_WITH_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_REMAP_WITH_VIEWER_H_

#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_RemapWithViewer : public c4_LayoutViewer {
 public:
  c4_RemapWithViewer(const c4_ViewHandle& parent, const c4_ViewHandle& map);

  int rowCount() override { return map_.rowCount(); }
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;

 private:
  // The source row named by map row row, or -1 when there is none.
  int sourceRow(int row) const;

  c4_ViewHandle parent_;
  c4_ViewHandle map_;
};

#endif  // DORVANE_VIEWS_VIEWERS_REMAP_WITH_VIEWER_H_
