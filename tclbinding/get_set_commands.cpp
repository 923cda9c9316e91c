// dv::get and dv::set: reading and writing the cells of one row.
//
//   dv::get cursor                 name value ... of every property but
//                                  subviews
//   dv::get cursor prop            the value
//   dv::get cursor prop prop ...   the values, as a list
//   dv::get cursor -size ...       cell sizes instead of values
//   dv::set cursor prop            as dv::get cursor prop
//   dv::set cursor prop value ...  sets the pairs, growing the view when
//                                  the row lies at or past its end

#include "core/cell_ref.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/list_builder.h"

namespace {

const char* const kSizeFlag[] = {"-size", nullptr};

// Whether the word is "-size" or a unique prefix of it. Only a word that
// begins with "-" can be one, which spares property words the lookup.
bool IsSizeFlag(Tcl_Obj* word) {
  if (Tcl_GetString(word)[0] != '-') return false;
  int index = -1;
  return Tcl_GetIndexFromObj(nullptr, word, kSizeFlag, "option", 0, &index) ==
         TCL_OK;
}

}  // namespace

int DvTcl::GetCmd() {
  DvRowRef row = asRowRef(objv_[1], DvRowMode::kExistingRow);
  if (error() != TCL_OK) return error();
  bool sizes = objc_ > 2 && IsSizeFlag(objv_[2]);
  return getCells(row, sizes ? 3 : 2, sizes);
}

// The cells named by objv_[first..], or every cell but subviews when no
// word follows. A single value is written straight into the interpreter's
// result object when nothing else holds that object (a caller may even
// pass it as one of the words, without a reference of its own).
int DvTcl::getCells(const DvRowRef& row, int first, bool sizes) {
  const c4_RowCursor cursor = row.cursor();
  auto cell = [&](const c4_Prop& prop, Tcl_Obj* into) -> Tcl_Obj* {
    if (!sizes) return getValue(cursor, prop, into);
    if (into == nullptr) into = Tcl_NewObj();
    Tcl_SetIntObj(into, c4_CellRef(cursor, prop).size());
    return into;
  };
  if (first + 1 == objc_) {
    Tcl_Obj* result = Tcl_GetObjResult(interp());
    bool reuse = !Tcl_IsShared(result);
    for (int i = 0; i < objc_ && reuse; ++i) reuse = objv_[i] != result;
    Tcl_Obj* value =
        cell(asProperty(objv_[first], row.view), reuse ? result : nullptr);
    if (value != nullptr && !reuse) Tcl_SetObjResult(interp(), value);
    return error();
  }
  bool every = first == objc_;
  DvListBuilder list(every ? 2 * row.view.propertyCount() : objc_ - first);
  if (every) {
    for (int i = 0; i < row.view.propertyCount() && error() == TCL_OK; ++i) {
      const c4_Prop& prop = row.view.nthProperty(i);
      if (prop.typeCode() == 'V') continue;
      c4_Str name = prop.propName();
      list.add(Tcl_NewStringObj(name.text(), name.length()));
      list.add(cell(prop, nullptr));
    }
  } else {
    for (int i = first; i < objc_ && error() == TCL_OK; ++i)
      list.add(cell(asProperty(objv_[i], row.view), nullptr));
  }
  if (error() == TCL_OK) Tcl_SetObjResult(interp(), list.take());
  return error();
}

// A failing pair takes back the rows this call added; values already set
// in a row that existed before stay.
int DvTcl::SetCmd() {
  if (objc_ == 3) return GetCmd();
  int before = asView(objv_[1]).rowCount();
  DvRowRef row = asRowRef(objv_[1], DvRowMode::kExtendRow);
  if (error() != TCL_OK) return error();
  setValues(row, objc_ - 2, objv_ + 2);
  if (error() != TCL_OK) {
    if (row.view.rowCount() > before) row.view.setRowCount(before);
    return error();
  }
  Tcl_SetObjResult(interp(), objv_[1]);
  return TCL_OK;
}
