// dv::select path ?criterion ...?: the row numbers of the path's view
// that pass every criterion (selector.h lists them), ascending or in the
// order of -sort/-rsort. A row number in the path is ignored.

#include "tclbinding/dv_tcl.h"
#include "tclbinding/selector.h"
#include "tclbinding/tcl_obj_ref.h"

int DvTcl::SelectCmd() {
  const c4_ViewHandle view = asView(objv_[1]);
  if (error() != TCL_OK) return error();
  DvSelector selector(interp(), view);
  if (selector.parseCriteria(*this, objc_ - 2, objv_ + 2) != TCL_OK)
    return error();
  DvObjRef rows(Tcl_NewObj());
  if (selector.doSelect(rows.get(), nullptr) != TCL_OK) return fail();
  Tcl_SetObjResult(interp(), rows.get());
  return TCL_OK;
}
