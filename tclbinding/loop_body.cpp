// DvTcl::runLoopBody: one evaluation of the body of dv::loop or
// dv::foreach, with the outcome both commands give it.

#include <cstdio>

#include "tclbinding/dv_lock.h"
#include "tclbinding/dv_tcl.h"

// The lock is given up while the body runs so that other interpreters may
// use the binding meanwhile; the body's bytecode stays on its object from
// one row to the next. An error gets the note "("dv::<word>" body line N)"
// in its error information.
int DvTcl::runLoopBody(Tcl_Obj* body) {
  int code;
  {
    DvLockRelease unlocked(interp());
    code = Tcl_EvalObjEx(interp(), body, 0);
  }
  if (code == TCL_OK || code == TCL_CONTINUE) return TCL_OK;
  if (code == TCL_BREAK) return TCL_BREAK;
  if (code == TCL_ERROR) {
    char note[64];
    std::snprintf(note, sizeof note, "\n  (\"dv::%s\" body line %d)",
                  commandWord(id_), Tcl_GetErrorLine(interp()));
    Tcl_AddObjErrorInfo(interp(), note, -1);
  }
  return fail(nullptr, code);
}
