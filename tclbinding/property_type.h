// The Tcl object type "dvProperty": a property word resolved for a view.
//
// A word "name:T" (length above 2, ":" second-last) names the property
// name of type T; a bare "name" takes the type of the view's property of
// that name (ignoring case), or "S" when the view has none. The internal
// representation keeps the resolved c4_Prop together with the identity of
// the view's sequence, so a word used again with the same view is not
// resolved again. A copy of such an object is a plain string, and its
// string form is never discarded.

#ifndef RIZERIZU_TCLBINDING_PROPERTY_TYPE_H
#define RIZERIZU_TCLBINDING_PROPERTY_TYPE_H

#include <tcl.h>

#include "core/prop.h"

class c4_ViewHandle;

class DvPropertyType {
 public:
  static constexpr const char* kName = "dvProperty";

  static void registerType();
  // The property the word names in view, resolving it when needed. The
  // property lives in obj's internal representation: it stays valid until
  // obj is converted to another type or resolved for another view, so a
  // caller that converts other objects meanwhile (one of them may be obj
  // itself) keeps a copy.
  static const c4_Prop& asProperty(Tcl_Obj* obj, const c4_ViewHandle& view);
};

#endif
