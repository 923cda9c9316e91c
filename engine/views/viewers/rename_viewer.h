// c4_RenameViewer: a view with one property shown under another name (and
// type): the columns are the source's, in order, with the old property
// replaced in place by the new one. Should the source also have a column
// of the new property, only the first of the two in source order is shown.
// Cells are the source's, read and written at the same row; rows cannot
// be inserted or removed.

#ifndef DORVANE_VIEWS_VIEWERS_RENAME_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_RENAME_VIEWER_H_

#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_RenameViewer : public c4_LayoutViewer {
 public:
  c4_RenameViewer(const c4_ViewHandle& parent, const c4_Prop& oldProp,
                  const c4_Prop& newProp);

  int rowCount() override { return parent_.rowCount(); }
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;

 private:
  // The layout, and per column the source's property behind it.
  struct Renamed {
    c4_ViewHandle layout;
    std::vector<c4_Prop> sources;
  };
  static Renamed renamed(const c4_ViewHandle& parent, const c4_Prop& oldProp,
                         const c4_Prop& newProp);
  c4_RenameViewer(const c4_ViewHandle& parent, Renamed renamed);

  // The source property of column, or null outside the layout.
  const c4_Prop* sourceProp(int column) const;

  c4_ViewHandle parent_;
  std::vector<c4_Prop> sources_;
};

#endif  // DORVANE_VIEWS_VIEWERS_RENAME_VIEWER_H_
