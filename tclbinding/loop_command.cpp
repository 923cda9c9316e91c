// dv::loop cursor ?path first limit incr? body: runs body with the cursor
// variable on rows first, first + incr, ... while they lie before limit
// (after it, for a negative incr) and within the view: the cursor never
// points past the view's end. first, limit and incr are expressions;
// limit defaults to the view's row count. The cursor object keeps its path
// from row to row: only its index and string form change, so the path is
// parsed once for the whole loop, and the variable is looked up by name
// only when the body changed it (DvLoopVariable). The body runs through
// DvRunLoopBody, as the loops of view objects do.

#include <climits>

#include "tclbinding/dv_tcl.h"
#include "tclbinding/loop_body.h"
#include "tclbinding/loop_variable.h"

namespace {

// The first of first, first + step, ... that can be a row of a view of
// rows rows: rows before 0 (for a positive step) or after the last row
// (for a negative one) are passed over, so the loop keeps its stride.
long FirstVisitedRow(long first, long step, int rows) {
  if (step > 0) {
    if (first >= 0) return first;
    long rest = first % step;  // in (-step, 0]
    return rest == 0 ? 0 : rest + step;
  }
  long last = static_cast<long>(rows) - 1;
  if (first <= last) return first;
  unsigned long distance =
      static_cast<unsigned long>(first) - static_cast<unsigned long>(last);
  unsigned long stride = static_cast<unsigned long>(-(step + 1)) + 1;
  unsigned long rest = distance % stride;
  return rest == 0 ? last : last - static_cast<long>(stride - rest);
}

// Whether the loop visits row i: it lies before the limit (after it, for
// a negative step) and within the view as it is now, which the body may
// have changed.
bool Visits(long i, long limit, long step, int rows) {
  bool beforeLimit = step > 0 ? i < limit : i > limit;
  return beforeLimit && i >= 0 && i < rows;
}

}  // namespace

// The cursor never goes past the end of the view: a limit beyond it stops
// at the last row, and rows before the first (or, stepping down, after
// the last) are passed over.
int DvTcl::LoopCmd() {
  Tcl_Obj* name = objv_[1];
  Tcl_Obj* body = objv_[objc_ - 1];
  Tcl_Obj* cursor =
      objc_ == 3 ? Tcl_ObjGetVar2(interp(), name, nullptr, TCL_LEAVE_ERR_MSG)
                 : Tcl_ObjSetVar2(interp(), name, nullptr, objv_[2],
                                  TCL_LEAVE_ERR_MSG);
  if (cursor == nullptr) return fail();
  int rows = asView(cursor).rowCount();
  long first = objc_ > 4 ? exprLong(objv_[3]) : 0;
  long limit = objc_ > 5 ? exprLong(objv_[4]) : rows;
  long step = objc_ > 6 ? exprLong(objv_[5]) : 1;
  if (error() != TCL_OK) return error();
  if (step == 0) return fail("increment must be nonzero");

  DvLoopVariable variable(interp(), name);
  for (long i = FirstVisitedRow(first, step, rows);
       i >= INT_MIN && i <= INT_MAX;) {
    Tcl_Obj* current = variable.unsharedValue();
    if (current == nullptr) return fail();
    changeIndex(current, static_cast<int>(i));
    if (!variable.store(current)) return fail();
    if (!Visits(i, limit, step, asView(current).rowCount())) break;
    int code = TCL_OK;
    DvLoopStep next = DvRunLoopBody(interp(), body, &code);
    if (next == DvLoopStep::kStop) break;
    if (next == DvLoopStep::kFail) return fail(nullptr, code);
    if (!DvAdvanceLoopRow(&i, step)) break;
  }
  Tcl_ResetResult(interp());
  return TCL_OK;
}
