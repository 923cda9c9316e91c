// A view's property list as scripts see it; see property_list.h.

#include "tclbinding/property_list.h"

#include "core/prop.h"
#include "core/str.h"

namespace {

Tcl_Obj* PropertyWord(const c4_Prop& prop) {
  c4_Str word = prop.propName();
  // String properties show their bare name; any other type gets ":" and its letter, so an integer
  // property "age" becomes "age:I".
  if (prop.typeCode() != 'S') {
    char suffix[3] = {':', prop.typeCode(), 0};
    word += suffix;
  }
  return Tcl_NewStringObj(word.text(), word.length());
}

}  // namespace

Tcl_Obj* DvPropertyList(const c4_ViewHandle& view) {
  Tcl_Obj* list = Tcl_NewObj();
  for (int i = 0; i < view.propertyCount(); ++i)
    Tcl_ListObjAppendElement(nullptr, list, PropertyWord(view.nthProperty(i)));
  return list;
}
