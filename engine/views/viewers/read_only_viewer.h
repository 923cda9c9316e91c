// c4_ReadOnlyViewer: the rows and cells of a view, refusing every change.
// Searches are narrowed by the source, so the lookups of hashed or
// ordered views keep working through the wrapper.

#ifndef DORVANE_VIEWS_VIEWERS_READ_ONLY_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_READ_ONLY_VIEWER_H_

#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_ReadOnlyViewer : public c4_LayoutViewer {
 public:
  explicit c4_ReadOnlyViewer(const c4_ViewHandle& parent);

  int rowCount() override { return parent_.rowCount(); }
  // The source's narrowing of all its rows; count 0 when it finds that no
  // row can match.
  int findKey(const c4_RowCursor& key, int& count) override;
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;

 private:
  c4_ViewHandle parent_;
};

#endif  // DORVANE_VIEWS_VIEWERS_READ_ONLY_VIEWER_H_
