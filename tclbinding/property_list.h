// DvPropertyList: a view's properties as scripts see them, for
// "dv::view properties" and the properties option of view objects: one
// word per property in view order, the bare name for a string property,
// otherwise the name, ":" and the type letter ("name age:I kids:V").

#ifndef RIZERIZU_TCLBINDING_PROPERTY_LIST_H
#define RIZERIZU_TCLBINDING_PROPERTY_LIST_H

#include <tcl.h>

#include "core/view_handle.h"

// A new list object (no references yet).
Tcl_Obj* DvPropertyList(const c4_ViewHandle& view);

#endif
