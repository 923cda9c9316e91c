// Test support for blocked, ordered and indexed views: the viewer behind
// such a view (for its counters), and the blocks of a blocked view's
// base, built and measured directly.

#ifndef DORVANE_TESTING_ORGANISED_VIEW_FIXTURES_H_
#define DORVANE_TESTING_ORGANISED_VIEW_FIXTURES_H_

#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "views/custom_seq.h"

// The viewer of type Viewer behind view, or null.
template <typename Viewer>
Viewer* viewerOf(const c4_ViewHandle& view) {
  auto* seq = dynamic_cast<c4_CustomSeq*>(view.sequence());
  return seq == nullptr ? nullptr : dynamic_cast<Viewer*>(&seq->viewer());
}

// The row count of each block of a blocked view's base, then that of its
// separators ("_B" of the last row).
std::vector<int> blockSizesOf(const c4_ViewHandle& base);

// Gives base (a view with the subview property "_B" whose subviews have
// the integer property prop) blocks of the given sizes and the separators
// between them, holding in prop the numbers 0, 1, ... in the order the
// blocked view shows its rows.
void fillBlocks(c4_ViewHandle base, const c4_Prop& prop,
                const std::vector<int>& sizes);

#endif  // DORVANE_TESTING_ORGANISED_VIEW_FIXTURES_H_
