// The columns of a view beside another.

#include "views/viewers/extended_layout.h"

c4_ViewHandle c4_extendedLayout(const c4_ViewHandle& first,
                                const c4_ViewHandle& second) {
  c4_ViewHandle layout = first.clone();
  for (int i = 0; i < second.propertyCount(); ++i)
    layout.addProperty(second.nthProperty(i));
  return layout;
}
