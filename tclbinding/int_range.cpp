// Integers without wrap-around; see int_range.h.

#include "tclbinding/int_range.h"

#include <tclTomMath.h>

namespace {

int TooLarge(Tcl_Interp* interp) {
  if (interp != nullptr) {
    const char* message = "integer value too large to represent";
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message, -1));
    Tcl_SetErrorCode(interp, "ARITH", "IOVERFLOW", message, nullptr);
  }
  return TCL_ERROR;
}

// Whether the integer value of obj (known to be one) lies in the 64-bit
// range. Its magnitude must take at most 63 bits, except for -2^63, the
// one value of 64 bits whose wide conversion does not wrap to another.
bool FitsInt64(Tcl_Obj* obj, mp_int* big) {
  int bits = mp_count_bits(big);
  if (bits <= 63) return true;
  Tcl_WideInt wide = 0;
  return bits == 64 && mp_isneg(big) &&
         Tcl_GetWideIntFromObj(nullptr, obj, &wide) == TCL_OK &&
         wide == INT64_MIN;
}

}  // namespace

int DvGetInt64(Tcl_Interp* interp, Tcl_Obj* obj, int64_t* value) {
  mp_int big;
  if (Tcl_GetBignumFromObj(interp, obj, &big) != TCL_OK) return TCL_ERROR;
  bool fits = FitsInt64(obj, &big);
  mp_clear(&big);
  if (!fits) return TooLarge(interp);
  Tcl_WideInt wide = 0;
  if (Tcl_GetWideIntFromObj(interp, obj, &wide) != TCL_OK) return TCL_ERROR;
  *value = static_cast<int64_t>(wide);
  return TCL_OK;
}

int DvGetInt32(Tcl_Interp* interp, Tcl_Obj* obj, int32_t* value) {
  int64_t wide = 0;
  if (DvGetInt64(interp, obj, &wide) != TCL_OK) return TCL_ERROR;
  if (wide < INT32_MIN || wide > INT32_MAX) return TooLarge(interp);
  *value = static_cast<int32_t>(wide);
  return TCL_OK;
}
