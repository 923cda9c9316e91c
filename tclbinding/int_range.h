// Integers read from Tcl values without wrapping around.
//
// Tcl's own conversions to a C int or wide int accept any value that fits
// the unsigned type of the same width and wrap it (4294967296 reads as 0
// for an int, 2^63 as -2^63 for a wide int). These read the exact value
// and refuse one outside the range with Tcl's message for it, "integer
// value too large to represent", and the error code ARITH IOVERFLOW.

#ifndef RIZERIZU_TCLBINDING_INT_RANGE_H
#define RIZERIZU_TCLBINDING_INT_RANGE_H

#include <tcl.h>

#include <cstdint>

// A 32-bit signed integer; TCL_ERROR with the message in the interpreter
// result (when there is one) for a value that is no integer or does not
// fit.
int DvGetInt32(Tcl_Interp* interp, Tcl_Obj* obj, int32_t* value);
// A 64-bit signed integer, likewise.
int DvGetInt64(Tcl_Interp* interp, Tcl_Obj* obj, int64_t* value);

#endif
