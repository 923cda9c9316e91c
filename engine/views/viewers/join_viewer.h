// c4_JoinViewer: the rows of a view beside the rows of another whose keys
// are equal. The rows come in the key order of the first view (ties: its
// other columns, then its row order), each repeated once per matching row
// of the other, in the other's sorted order; with outer set, a row without
// a match stays once, the other's columns at their defaults. The columns
// are the first view's, then those of the other's properties that the
// first lacks.
//
// Keys are compared through the first view: over the listed keys it has,
// by its columns' types, a key the other lacks counting as its default
// value there; keys only the other has take no part. The matches are
// found once, when the viewer is made, by one merge pass over both views
// sorted on the keys (live sorted views); the views must keep their rows
// while the join is in use (rows they lose read as defaults). Nothing can
// be changed through a join.

#ifndef DORVANE_VIEWS_VIEWERS_JOIN_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_JOIN_VIEWER_H_

#include <vector>

#include "core/view_handle.h"
#include "views/viewers/layout_viewer.h"

class c4_JoinViewer : public c4_LayoutViewer {
 public:
  // keys is a property list (its rows are ignored).
  c4_JoinViewer(const c4_ViewHandle& parent, const c4_ViewHandle& keys,
                const c4_ViewHandle& other, bool outer);

  int rowCount() override { return static_cast<int>(baseRow_.size()); }
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;

 private:
  // The other view already sorted on the keys.
  struct SortedOther {
    c4_ViewHandle view;
  };
  c4_JoinViewer(const c4_ViewHandle& parent, const c4_ViewHandle& keys,
                const SortedOther& other, bool outer);
  void merge(const c4_ViewHandle& keys, bool outer);
  // Adds a row (while the row count stays within INT_MAX).
  void add(int base, int other);

  c4_ViewHandle parent_;
  c4_ViewHandle otherSorted_;  // the other view sorted on the keys
  int parentColumns_;          // the layout's first columns are parent_'s
  // Per row: the row of parent_, and that of otherSorted_ (-1: none).
  std::vector<int> baseRow_;
  std::vector<int> otherRow_;
};

#endif  // DORVANE_VIEWS_VIEWERS_JOIN_VIEWER_H_
