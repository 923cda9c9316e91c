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
#include "tclbinding/tcl_obj_ref.h"

namespace {

const char* const kSizeFlag[] = {"-size", nullptr};

}  // namespace

int DvTcl::GetCmd() {
  DvRowRef row = asRowRef(objv_[1], DvRowMode::kExistingRow);
  if (error() != TCL_OK) return error();
  int index = -1;
  bool sizes = objc_ > 2 && Tcl_GetIndexFromObj(nullptr, objv_[2], kSizeFlag,
                                                "option", 0, &index) == TCL_OK;
  return getCells(row, sizes ? 3 : 2, sizes);
}

// The cells named by objv_[first..], or every cell but subviews when no
// word follows.
int DvTcl::getCells(const DvRowRef& row, int first, bool sizes) {
  auto cell = [&](const c4_Prop& prop) -> Tcl_Obj* {
    if (sizes) return Tcl_NewIntObj(c4_CellRef(row.cursor(), prop).size());
    return getValue(row.cursor(), prop);
  };
  if (first + 1 == objc_) {
    Tcl_Obj* value = cell(asProperty(objv_[first], row.view));
    if (value != nullptr) Tcl_SetObjResult(interp(), value);
    return error();
  }
  DvObjRef list(Tcl_NewObj());
  if (first == objc_) {
    for (int i = 0; i < row.view.propertyCount() && error() == TCL_OK; ++i) {
      c4_Prop prop = row.view.nthProperty(i);
      if (prop.typeCode() == 'V') continue;
      listAppend(list.get(), Tcl_NewStringObj(prop.propName().text(), -1));
      listAppend(list.get(), cell(prop));
    }
  } else {
    for (int i = first; i < objc_ && error() == TCL_OK; ++i)
      listAppend(list.get(), cell(asProperty(objv_[i], row.view)));
  }
  if (error() == TCL_OK) Tcl_SetObjResult(interp(), list.get());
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
