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
  for (const Pair& pair : pairs_) Tcl_DecrRefCount(pair.property);
}

// DvLoopVariable keeps a name object of its own, a copy of the word.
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
  for (int i = 0; i < count; i += 2) {
    Tcl_Obj* name = PrivateCopy(words[i]);
    pairs_.push_back(
        {std::unique_ptr<DvLoopVariable>(new DvLoopVariable(interp_, name)),
         PrivateCopy(words[i + 1])});
    Tcl_DecrRefCount(name);
  }
  return TCL_OK;
}

// The type is checked first: a value taken for overwriting must be stored.
int DvRowVariables::assign(const c4_ViewHandle& view, const c4_RowCursor& row) {
  for (const Pair& pair : pairs_) {
    const c4_Prop& prop = DvPropertyType::asProperty(pair.property, view);
    if (!DvCanRead(prop)) {
      Tcl_SetResult(interp_, const_cast<char*>(kDvUnsupportedType), TCL_STATIC);
      return TCL_ERROR;
    }
    Tcl_Obj* value = pair.variable->valueToOverwrite();
    DvGetValue(row, prop, value);
    if (!pair.variable->store(value)) return TCL_ERROR;
  }
  return TCL_OK;
}
