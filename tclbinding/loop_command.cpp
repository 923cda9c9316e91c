// dv::loop cursor ?path first limit incr? body: runs body with the cursor
// variable on rows first, first + incr, ... while they lie before limit
// (after it, for a negative incr). first, limit and incr are expressions;
// limit defaults to the view's row count. The cursor object keeps its path
// from row to row: only its index and string form change, so the path is
// parsed once for the whole loop, and the variable is looked up by name
// only when the body changed it (DvLoopVariable). The body runs with one
// level of DvLock given up, so other interpreters may use the binding
// meanwhile.

#include <climits>
#include <cstdio>

#include "tclbinding/dv_lock.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/loop_variable.h"

int DvTcl::LoopCmd() {
  Tcl_Obj* name = objv_[1];
  Tcl_Obj* body = objv_[objc_ - 1];
  Tcl_Obj* cursor =
      objc_ == 3 ? Tcl_ObjGetVar2(interp(), name, nullptr, TCL_LEAVE_ERR_MSG)
                 : Tcl_ObjSetVar2(interp(), name, nullptr, objv_[2],
                                  TCL_LEAVE_ERR_MSG);
  if (cursor == nullptr) return fail();
  long first = objc_ > 4 ? exprLong(objv_[3]) : 0;
  long limit = objc_ > 5 ? exprLong(objv_[4]) : asView(cursor).rowCount();
  long step = objc_ > 6 ? exprLong(objv_[5]) : 1;
  if (error() != TCL_OK) return error();
  if (step == 0) return fail("increment must be nonzero");

  DvLoopVariable variable(interp(), name);
  for (long i = first; i >= INT_MIN && i <= INT_MAX;) {
    Tcl_Obj* current = variable.unsharedValue();
    if (current == nullptr) return fail();
    changeIndex(current, static_cast<int>(i));
    if (!variable.store(current)) return fail();
    if (!((step > 0 && i < limit) || (step < 0 && i > limit))) break;
    int code;
    {
      DvLockRelease unlocked(interp());
      code = Tcl_EvalObjEx(interp(), body, 0);
    }
    if (code == TCL_BREAK) break;
    if (code == TCL_ERROR) {
      char note[64];
      std::snprintf(note, sizeof note, "\n  (\"dv::loop\" body line %d)",
                    Tcl_GetErrorLine(interp()));
      Tcl_AddObjErrorInfo(interp(), note, -1);
    }
    if (code != TCL_OK && code != TCL_CONTINUE) return fail(nullptr, code);
    if ((step > 0 && i > LONG_MAX - step) || (step < 0 && i < LONG_MIN - step))
      break;
    i += step;
  }
  Tcl_ResetResult(interp());
  return TCL_OK;
}
