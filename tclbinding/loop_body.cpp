// One evaluation of a loop body; see loop_body.h.

#include "tclbinding/loop_body.h"

#include <cstdio>

#include "tclbinding/dv_lock.h"

DvLoopStep DvRunLoopBody(Tcl_Interp* interp, Tcl_Obj* body, int* code,
                         const char* word) {
  {
    // Gives up one lock level for the evaluation only; the level is taken back at the end of this
    // block, before the code is examined.
    DvLockRelease unlocked(interp);
    *code = Tcl_EvalObjEx(interp, body, 0);
  }
  switch (*code) {
    case TCL_OK:
    case TCL_CONTINUE:
      return DvLoopStep::kGoOn;
    case TCL_BREAK:
      return DvLoopStep::kStop;
    case TCL_ERROR: {
      char note[96];
      // "%.32s" caps the word so that the note with its line number fits in 96 bytes.
      std::snprintf(note, sizeof note, "\n  (\"dv::%.32s\" body line %d)", word,
                    Tcl_GetErrorLine(interp));
      Tcl_AddObjErrorInfo(interp, note, -1);
      return DvLoopStep::kFail;
    }
    // TCL_RETURN and any other code also end the loop, and the caller passes the code on.
    default:
      return DvLoopStep::kFail;
  }
}
