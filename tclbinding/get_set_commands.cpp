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

#include "tclbinding/dv_tcl.h"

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
  return getCells(row, objc_, objv_, sizes ? 3 : 2, sizes);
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
