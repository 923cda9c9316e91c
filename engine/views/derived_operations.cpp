// The view operations backed by derived sequences: sorts, filters and
// projections, and copying a view.

#include "core/view_handle.h"
#include "views/filter_seq.h"
#include "views/project_seq.h"
#include "views/sort_seq.h"

// The rows of this view are inserted at 0 into clone(). The result keeps them after the source is
// emptied and takes writes, as CopyIsIndependent checks.
c4_ViewHandle c4_ViewHandle::copy() const {
  c4_ViewHandle result = clone();
  result.insertViewAt(0, *this);
  return result;
}

// A null descending set sorts every column ascending.
c4_ViewHandle c4_ViewHandle::sorted() const {
  return c4_ViewHandle(createSort(*seq_, nullptr));
}

// The projection passed true keeps the source's other columns after the keys, so the sort runs
// over the keys first and then the rest, as ShowTheKeysFirst checks. project passes false and
// shows the listed columns only.
c4_ViewHandle c4_ViewHandle::sortedOn(const c4_ViewHandle& keys) const {
  return c4_ViewHandle(
      createSort(*createProject(*seq_, *keys.seq_, true, nullptr), nullptr));
}

// down names the keys sorted in descending order.
c4_ViewHandle c4_ViewHandle::sortedOnDescending(
    const c4_ViewHandle& keys, const c4_ViewHandle& down) const {
  return c4_ViewHandle(
      createSort(*createProject(*seq_, *keys.seq_, true, nullptr), down.seq_));
}

// Equal low and high bounds pass only the rows matching the criteria.
c4_ViewHandle c4_ViewHandle::filterMatch(const c4_RowCursor& criteria) const {
  return filterRange(criteria, criteria);
}

c4_ViewHandle c4_ViewHandle::filterRange(const c4_RowCursor& low,
                                         const c4_RowCursor& high) const {
  return c4_ViewHandle(createFilter(*seq_, low, high));
}

c4_ViewHandle c4_ViewHandle::project(const c4_ViewHandle& props) const {
  return c4_ViewHandle(createProject(*seq_, *props.seq_, false, nullptr));
}

// Projects all own columns, with props given as the ones to leave out.
c4_ViewHandle c4_ViewHandle::projectExcept(const c4_ViewHandle& props) const {
  return c4_ViewHandle(createProject(*seq_, *seq_, false, props.seq_));
}
