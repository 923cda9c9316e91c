// DvRunLoopBody: one evaluation of the body of a loop over rows, shared by
// dv::loop and the loop option of view objects.
//
// The body runs with one level of DvLock given up, so that other
// interpreters may use the binding meanwhile. An error gets the line
//   ("dv::loop" body line N)
// added to the error information, N being the body's line that failed.

#ifndef RIZERIZU_TCLBINDING_LOOP_BODY_H
#define RIZERIZU_TCLBINDING_LOOP_BODY_H

#include <tcl.h>

// What the loop does after one evaluation of its body.
enum class DvLoopStep {
  kGoOn,  // the body ended normally or with continue
  kStop,  // break: the loop ends without error
  kFail,  // anything else: the loop ends with the body's code
};

// Evaluates body once; *code gets the body's completion code.
DvLoopStep DvRunLoopBody(Tcl_Interp* interp, Tcl_Obj* body, int* code);

#endif
