// c4_ViewHandle::hashed: a view with a unique key looked up through a
// hash table (viewers/hash_viewer.h).

#include <memory>

#include "core/view_handle.h"
#include "views/custom_seq.h"
#include "views/viewers/hash_viewer.h"

c4_ViewHandle c4_ViewHandle::hashed(const c4_ViewHandle& map,
                                    int numKeys) const {
  return c4_CustomSeq::viewOf(
      std::make_unique<c4_HashViewer>(*this, numKeys, map));
}
