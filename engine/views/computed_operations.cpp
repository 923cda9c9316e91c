// The operations of c4_ViewHandle that compute a view with a custom
// viewer (viewers/): slices, products, remaps, pairs, concatenations,
// renames, groupings and the set operations built on them, flattening,
// joins and read-only wrappers. Each result holds its own handles on the
// views it reads.

#include <memory>

#include "core/view_handle.h"
#include "views/custom_seq.h"
#include "views/viewers/concat_viewer.h"
#include "views/viewers/pair_viewer.h"
#include "views/viewers/product_viewer.h"
#include "views/viewers/read_only_viewer.h"
#include "views/viewers/remap_with_viewer.h"
#include "views/viewers/rename_viewer.h"
#include "views/viewers/slice_viewer.h"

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

c4_ViewHandle c4_ViewHandle::readOnly() const {
  return c4_CustomSeq::viewOf(std::make_unique<c4_ReadOnlyViewer>(*this));
}
