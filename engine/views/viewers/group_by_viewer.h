// c4_GroupByViewer: one row per distinct combination of key values of a
// view, ascending: the key columns, then a result column that holds, for
// a subview property, a view of the group's rows (the source's other
// columns), or, for an integer property, the group's row count. A result
// property of any other type shows its default value; one that is also a
// key shows as that key. Keys the source lacks read as their defaults
// (every row then agrees on them); with no keys at all, every row falls
// into one group.
//
// The groups are found once, when the viewer is made: the source sorted
// on the keys (a live sorted view) is scanned for the rows where the keys
// change, skipping by halves over ranges whose ends agree, so a source of
// few groups costs about a comparison per group boundary rather than per
// row. The source must keep its rows while the grouping is in use; a
// group that its source has lost reads default values. Nothing can be
// changed through a grouping.
//
// A group's view is made when its cell is read and held by the viewer for
// two reads of subview cells after it (so that two group cells can be
// compared); a caller that keeps it holds a view handle of its own.

#ifndef DORVANE_VIEWS_VIEWERS_GROUP_BY_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_GROUP_BY_VIEWER_H_

#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_GroupByViewer : public c4_LayoutViewer {
 public:
  // keys is a property list (its rows are ignored).
  c4_GroupByViewer(const c4_ViewHandle& parent, const c4_ViewHandle& keys,
                   const c4_Prop& result);

  int rowCount() override { return static_cast<int>(groupStart_.size()) - 1; }
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;

 private:
  static c4_ViewHandle sortedForGroups(const c4_ViewHandle& parent,
                                       const c4_ViewHandle& keys,
                                       const c4_Prop& result);
  static c4_ViewHandle layoutOf(const c4_ViewHandle& keys,
                                const c4_Prop& result);
  // Appends to groupStart_ the rows in [lo, hi) of the sorted keys where
  // a new group starts.
  void scanStarts(const c4_ViewHandle& sortedKeys, int lo, int hi);
  bool readResult(int group, c4_ByteBuf& bytes);

  c4_ViewHandle parent_;
  c4_ViewHandle keys_;
  c4_ViewHandle sorted_;  // parent_ sorted on the keys, keys first
  c4_Prop result_;
  int keyCount_;      // the layout's first columns are the keys
  int resultColumn_;  // -1 when the result is one of the keys
  // The first row in sorted_ of each group, then sorted_'s row count.
  std::vector<int> groupStart_;
  c4_ViewHandle lastGroup_[2];  // the views of the last group cells read
  int nextGroup_;
};

#endif  // DORVANE_VIEWS_VIEWERS_GROUP_BY_VIEWER_H_
