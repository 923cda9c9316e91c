// DvRunLoopBody: one evaluation of the body of a loop over rows, shared by
// dv::loop, dv::foreach and the loop option of view objects.
//
// The body runs with one level of DvLock given up, so that other
// interpreters may use the binding meanwhile. An error gets the line
//   ("dv::loop" body line N)
// added to the error information, N being the body's line that failed
// (dv::foreach names itself instead of dv::loop).

#ifndef RIZERIZU_TCLBINDING_LOOP_BODY_H
#define RIZERIZU_TCLBINDING_LOOP_BODY_H

#include <tcl.h>

#include <climits>

// What the loop does after one evaluation of its body.
enum class DvLoopStep {
  kGoOn,  // the body ended normally or with continue
  kStop,  // break: the loop ends without error
  kFail,  // anything else: the loop ends with the body's code
};

// Evaluates body once; *code gets the body's completion code. word is the
// command's word after "dv::", for the error note.
DvLoopStep DvRunLoopBody(Tcl_Interp* interp, Tcl_Obj* body, int* code,
                         const char* word = "loop");

// Advances a loop's row number by step (not 0); false, leaving *row as it
// was, when the next number would overflow a long: the loop ends there.
inline bool DvAdvanceLoopRow(long* row, long step) {
  if ((step > 0 && *row > LONG_MAX - step) ||
      (step < 0 && *row < LONG_MIN - step))
    return false;
  *row += step;
  return true;
}

#endif
