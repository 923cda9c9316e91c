// The operations of c4_ViewHandle that compute a view with a custom
// viewer (viewers/): slices, products, remaps, pairs, concatenations,
// renames, groupings and the set operations built on them, flattening,
// joins and read-only wrappers. Each result holds its own handles on the
// views it reads.

#include <memory>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "views/custom_seq.h"
#include "views/viewers/concat_viewer.h"
#include "views/viewers/group_by_viewer.h"
#include "views/viewers/join_prop_viewer.h"
#include "views/viewers/join_viewer.h"
#include "views/viewers/pair_viewer.h"
#include "views/viewers/product_viewer.h"
#include "views/viewers/read_only_viewer.h"
#include "views/viewers/remap_with_viewer.h"
#include "views/viewers/rename_viewer.h"
#include "views/viewers/slice_viewer.h"

namespace {

// The set operations count the distinct rows of a view over all its
// properties in this integer property; rows of another view take part
// through a concatenation, so they are seen through this view's
// properties.
const c4_IntProp& occurrences() {
  static const c4_IntProp* const prop = new c4_IntProp("#N#");
  return *prop;
}

// The distinct rows of rows, ascending, with their number of occurrences.
c4_ViewHandle counted(const c4_ViewHandle& rows) {
  return rows.countBy(rows, occurrences());
}

c4_ViewHandle withoutCount(const c4_ViewHandle& rows) {
  return rows.projectExcept(c4_ViewHandle(occurrences()));
}

// The distinct rows of rows that occur there exactly times times.
c4_ViewHandle occurring(const c4_ViewHandle& rows, int times) {
  return withoutCount(
      counted(rows).filterMatch(c4_RowValue::of(occurrences(), times)));
}

}  // namespace

c4_ViewHandle c4_ViewHandle::slice(int first, int limit, int step) const {
  return c4_CustomSeq::viewOf(
      std::make_unique<c4_SliceViewer>(*this, first, limit, step));
}

c4_ViewHandle c4_ViewHandle::product(const c4_ViewHandle& other) const {
  return c4_CustomSeq::viewOf(std::make_unique<c4_ProductViewer>(*this, other));
}

c4_ViewHandle c4_ViewHandle::remapWith(const c4_ViewHandle& map) const {
  return c4_CustomSeq::viewOf(std::make_unique<c4_RemapWithViewer>(*this, map));
}

c4_ViewHandle c4_ViewHandle::pair(const c4_ViewHandle& other) const {
  return c4_CustomSeq::viewOf(std::make_unique<c4_PairViewer>(*this, other));
}

c4_ViewHandle c4_ViewHandle::concat(const c4_ViewHandle& other) const {
  return c4_CustomSeq::viewOf(std::make_unique<c4_ConcatViewer>(*this, other));
}

c4_ViewHandle c4_ViewHandle::rename(const c4_Prop& oldProp,
                                    const c4_Prop& newProp) const {
  return c4_CustomSeq::viewOf(
      std::make_unique<c4_RenameViewer>(*this, oldProp, newProp));
}

c4_ViewHandle c4_ViewHandle::groupBy(const c4_ViewHandle& keys,
                                     const c4_Prop& result) const {
  return c4_CustomSeq::viewOf(
      std::make_unique<c4_GroupByViewer>(*this, keys, result));
}

c4_ViewHandle c4_ViewHandle::countBy(const c4_ViewHandle& keys,
                                     const c4_Prop& count) const {
  return groupBy(keys, count);
}

c4_ViewHandle c4_ViewHandle::unique() const {
  return withoutCount(counted(*this));
}

c4_ViewHandle c4_ViewHandle::unionWith(const c4_ViewHandle& other) const {
  return concat(other).unique();
}

c4_ViewHandle c4_ViewHandle::intersect(const c4_ViewHandle& other) const {
  return occurring(concat(other), 2);
}

c4_ViewHandle c4_ViewHandle::different(const c4_ViewHandle& other) const {
  return occurring(concat(other), 1);
}

c4_ViewHandle c4_ViewHandle::minus(const c4_ViewHandle& other) const {
  return intersect(different(other));
}

c4_ViewHandle c4_ViewHandle::joinProp(const c4_Prop& subview,
                                      bool outer) const {
  return c4_CustomSeq::viewOf(
      std::make_unique<c4_JoinPropViewer>(*this, subview, outer));
}

c4_ViewHandle c4_ViewHandle::join(const c4_ViewHandle& keys,
                                  const c4_ViewHandle& other,
                                  bool outer) const {
  return c4_CustomSeq::viewOf(
      std::make_unique<c4_JoinViewer>(*this, keys, other, outer));
}

c4_ViewHandle c4_ViewHandle::readOnly() const {
  return c4_CustomSeq::viewOf(std::make_unique<c4_ReadOnlyViewer>(*this));
}
