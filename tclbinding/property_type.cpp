// The dvProperty object type; see property_type.h.

#include "tclbinding/property_type.h"

#include "core/sequence.h"
#include "core/view_handle.h"

namespace {

// The internal representation: ptr1 is the key (the sequence the word was
// resolved for), ptr2 this record.
struct Resolved {
  c4_Prop prop;
  bool typed;  // the word carried its type ("name:T")
};

void FreeProperty(Tcl_Obj* obj);
void DupProperty(Tcl_Obj*, Tcl_Obj*) {}
int SetPropertyFromAny(Tcl_Interp*, Tcl_Obj*) { return TCL_OK; }

Tcl_ObjType propertyType = {
    DvPropertyType::kName, FreeProperty, DupProperty, nullptr,
    SetPropertyFromAny,
};

const c4_Sequence* KeyOf(const Tcl_Obj* obj) {
  return static_cast<const c4_Sequence*>(obj->internalRep.twoPtrValue.ptr1);
}

Resolved* ResolvedOf(const Tcl_Obj* obj) {
  return static_cast<Resolved*>(obj->internalRep.twoPtrValue.ptr2);
}

void FreeProperty(Tcl_Obj* obj) {
  delete ResolvedOf(obj);
  obj->typePtr = nullptr;
}

bool HasTypeSuffix(const char* text, int length) {
  return length > 2 && text[length - 2] == ':';
}

// The type a bare name takes in view: that of its column, else "S".
char TypeInView(const c4_ViewHandle& view, const char* name) {
  int column = view.findProperty(name);
  return column >= 0 ? view.nthProperty(column).typeCode() : 'S';
}

// A resolved bare name is reused only while the view's column still has
// the remembered type: a sequence freed and another made at the same
// address must not inherit the old resolution.
bool StillValid(const Resolved& resolved, const c4_ViewHandle& view) {
  if (resolved.typed) return true;
  int column = view.sequence()->findColumn(resolved.prop.propId());
  char type = column >= 0 ? view.nthProperty(column).typeCode() : 'S';
  return type == resolved.prop.typeCode();
}

Resolved* Resolve(Tcl_Obj* obj, const c4_ViewHandle& view) {
  int length = 0;
  const char* text = Tcl_GetStringFromObj(obj, &length);
  if (HasTypeSuffix(text, length)) {
    c4_Str name(text, length - 2);
    return new Resolved{c4_Prop(text[length - 1], name.text()), true};
  }
  return new Resolved{c4_Prop(TypeInView(view, text), text), false};
}

}  // namespace

void DvPropertyType::registerType() { Tcl_RegisterObjType(&propertyType); }

const c4_Prop& DvPropertyType::asProperty(Tcl_Obj* obj,
                                          const c4_ViewHandle& view) {
  if (obj->typePtr == &propertyType && KeyOf(obj) == view.sequence() &&
      StillValid(*ResolvedOf(obj), view))
    return ResolvedOf(obj)->prop;
  Resolved* resolved = Resolve(obj, view);
  if (obj->typePtr != nullptr && obj->typePtr->freeIntRepProc != nullptr)
    obj->typePtr->freeIntRepProc(obj);
  obj->typePtr = &propertyType;
  obj->internalRep.twoPtrValue.ptr1 = view.sequence();
  obj->internalRep.twoPtrValue.ptr2 = resolved;
  return resolved->prop;
}
