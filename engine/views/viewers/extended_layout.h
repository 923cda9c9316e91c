// The columns of views that show two views side by side (products, pairs,
// joins): all properties of the first view in order, then each property
// of the second that the first lacks, in the second's order. Properties
// are matched by id.

#ifndef DORVANE_VIEWS_VIEWERS_EXTENDED_LAYOUT_H_
#define DORVANE_VIEWS_VIEWERS_EXTENDED_LAYOUT_H_

#include "core/view_handle.h"

// A new empty view with those columns.
c4_ViewHandle c4_extendedLayout(const c4_ViewHandle& first,
                                const c4_ViewHandle& second);

#endif  // DORVANE_VIEWS_VIEWERS_EXTENDED_LAYOUT_H_
