// c4_JoinViewer: the rows of two views matched on their keys.

#include "views/viewers/join_viewer.h"

#include <climits>

#include "core/row_cursor.h"
#include "core/sequence.h"
#include "views/viewers/extended_layout.h"

c4_JoinViewer::c4_JoinViewer(const c4_ViewHandle& parent,
                             const c4_ViewHandle& keys,
                             const c4_ViewHandle& other, bool outer)
    : c4_JoinViewer(parent, keys, SortedOther{other.sortedOn(keys)}, outer) {}

c4_JoinViewer::c4_JoinViewer(const c4_ViewHandle& parent,
                             const c4_ViewHandle& keys,
                             const SortedOther& other, bool outer)
    : c4_LayoutViewer(c4_extendedLayout(parent, other.view)),
      parent_(parent),
      otherSorted_(other.view),
      parentColumns_(parent.propertyCount()) {
  merge(keys, outer);
}

void c4_JoinViewer::add(int base, int other) {
  if (baseRow_.size() >= INT_MAX) return;
  baseRow_.push_back(base);
  otherRow_.push_back(other);
}

// Walks this view's rows in key order (S) beside the other's (T). Rows of
// S with the keys of the row before take that row's matches again;
// otherwise T advances to the first row not below the keys, and the run
// of rows equal to them are the matches. Comparisons take S's side, so
// that they follow the order S is sorted in.
void c4_JoinViewer::merge(const c4_ViewHandle& keys, bool outer) {
  const c4_ViewHandle s = parent_.sortedOn(keys).project(keys);
  const c4_ViewHandle t = otherSorted_.project(keys);
  const int sRows = s.rowCount();
  const int tRows = t.rowCount();
  int j = 0;
  size_t matches = 0;  // of the previous row of S
  for (int l = 0; l < sRows; ++l) {
    const int base = parent_.indexOf(s.row(l));
    if (base < 0) continue;
    if (l > 0 && s.row(l - 1) == s.row(l)) {
      const size_t from = otherRow_.size() - matches;
      for (size_t k = 0; k < matches; ++k) add(base, otherRow_[from + k]);
      continue;
    }
    while (j < tRows && s.row(l) > t.row(j)) ++j;
    matches = 0;
    for (; j < tRows && s.row(l) == t.row(j); ++j, ++matches) add(base, j);
    if (matches == 0 && outer) {
      add(base, -1);
      matches = 1;
    }
  }
}

bool c4_JoinViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  if (row < 0 || row >= rowCount()) return false;
  const size_t r = static_cast<size_t>(row);
  if (column < parentColumns_)
    return readFrom(parent_, baseRow_[r], column, bytes);
  return otherRow_[r] >= 0 &&
         readFrom(otherSorted_, otherRow_[r], column, bytes);
}
