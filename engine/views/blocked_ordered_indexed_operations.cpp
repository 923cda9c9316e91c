// The operations of c4_ViewHandle that organise a view for size or for
// lookups with a custom viewer (viewers/): blocked, ordered and indexed
// views. Each result holds its own handles on the views it uses.

#include <memory>

#include "core/view_handle.h"
#include "views/custom_seq.h"
#include "views/viewers/blocked_viewer.h"
#include "views/viewers/indexed_viewer.h"
#include "views/viewers/ordered_viewer.h"

c4_ViewHandle c4_ViewHandle::blocked() const {
  return c4_CustomSeq::viewOf(std::make_unique<c4_BlockedViewer>(*this));
}

c4_ViewHandle c4_ViewHandle::ordered(int numKeys) const {
  return c4_CustomSeq::viewOf(
      std::make_unique<c4_OrderedViewer>(*this, numKeys));
}

c4_ViewHandle c4_ViewHandle::indexed(const c4_ViewHandle& map,
                                     const c4_ViewHandle& props,
                                     bool unique) const {
  return c4_CustomSeq::viewOf(
      std::make_unique<c4_IndexedViewer>(*this, map, props, unique));
}
