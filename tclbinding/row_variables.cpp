// DvRowVariables: see row_variables.h.

#include "tclbinding/row_variables.h"

#include "tclbinding/cell_value.h"
#include "tclbinding/property_type.h"

namespace {

const char* const kNotPairs = "variable list must be var prop ?var prop ...?";

// A private copy of a word: an object no script holds.
Tcl_Obj* PrivateCopy(Tcl_Obj* word) {
  int length = 0;
  const char* text = Tcl_GetStringFromObj(word, &length);
  Tcl_Obj* copy = Tcl_NewStringObj(text, length);
  Tcl_IncrRefCount(copy);
  return copy;
}

}  // namespace

DvRowVariables::~DvRowVariables() {
  for (const Pair& pair : pairs_) {
    Tcl_DecrRefCount(pair.name);
    Tcl_DecrRefCount(pair.property);
  }
}

int DvRowVariables::parse(Tcl_Obj* list) {
  int count = 0;
  Tcl_Obj** words = nullptr;
  if (Tcl_ListObjGetElements(interp_, list, &count, &words) != TCL_OK)
    return TCL_ERROR;
  if (count == 0 || count % 2 != 0) {
    Tcl_SetResult(interp_, const_cast<char*>(kNotPairs), TCL_STATIC);
    return TCL_ERROR;
  }
  pairs_.reserve(count / 2);
  for (int i = 0; i < count; i += 2)
    pairs_.push_back({PrivateCopy(words[i]), PrivateCopy(words[i + 1])});
  return TCL_OK;
}

bool DvRowVariables::setVariable(Tcl_Obj* name, Tcl_Obj* value) {
  Tcl_IncrRefCount(value);
  bool stored = Tcl_ObjSetVar2(interp_, name, nullptr, value,
                               TCL_LEAVE_ERR_MSG) != nullptr;
  Tcl_DecrRefCount(value);
  return stored;
}

int DvRowVariables::assign(const c4_ViewHandle& view, const c4_RowCursor& row) {
  for (const Pair& pair : pairs_) {
    const c4_Prop& prop = DvPropertyType::asProperty(pair.property, view);
    Tcl_Obj* value = DvGetValue(row, prop, nullptr);
    if (value == nullptr) {
      Tcl_SetResult(interp_, const_cast<char*>(kDvUnsupportedType), TCL_STATIC);
      return TCL_ERROR;
    }
    if (!setVariable(pair.name, value)) return TCL_ERROR;
  }
  return TCL_OK;
}
