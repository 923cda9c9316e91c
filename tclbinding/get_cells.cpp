// DvCmdBase::getCells: the cells of one row as a command's result, for
// dv::get and the get option of view objects.

#include "core/cell_ref.h"
#include "tclbinding/cmd_base.h"
#include "tclbinding/list_builder.h"

// A single value is written straight into the interpreter's
// result object when nothing else holds that object (a caller may even
// pass it as one of the words, without a reference of its own).
int DvCmdBase::getCells(const DvRowRef& row, int objc, Tcl_Obj* const objv[],
                        int first, bool sizes) {
  const c4_RowCursor cursor = row.cursor();
  auto cell = [&](const c4_Prop& prop, Tcl_Obj* into) -> Tcl_Obj* {
    if (!sizes) return getValue(cursor, prop, into);
    if (into == nullptr) into = Tcl_NewObj();
    Tcl_SetIntObj(into, c4_CellRef(cursor, prop).size());
    return into;
  };
  if (first + 1 == objc) {
    Tcl_Obj* result = Tcl_GetObjResult(interp());
    bool reuse = !Tcl_IsShared(result);
    for (int i = 0; i < objc && reuse; ++i) reuse = objv[i] != result;
    Tcl_Obj* value =
        cell(asProperty(objv[first], row.view), reuse ? result : nullptr);
    if (value != nullptr && !reuse) Tcl_SetObjResult(interp(), value);
    return error();
  }
  bool every = first == objc;
  DvListBuilder list(every ? 2 * row.view.propertyCount() : objc - first);
  if (every) {
    for (int i = 0; i < row.view.propertyCount() && error() == TCL_OK; ++i) {
      const c4_Prop& prop = row.view.nthProperty(i);
      if (prop.typeCode() == 'V') continue;
      c4_Str name = prop.propName();
      list.add(Tcl_NewStringObj(name.text(), name.length()));
      list.add(cell(prop, nullptr));
    }
  } else {
    for (int i = first; i < objc && error() == TCL_OK; ++i)
      list.add(cell(asProperty(objv[i], row.view), nullptr));
  }
  if (error() == TCL_OK) Tcl_SetObjResult(interp(), list.take());
  return error();
}
