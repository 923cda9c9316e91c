// dv::foreach {var prop ?var prop ...?} path ?first? ?limit? body: runs
// body once for each row of the path's view, from row first (an
// expression, default 0; a negative one counts as 0) up to the row before
// limit (an expression, default the row count), with each variable set to
// its property's value in that row. It is the fast way to read many rows:
// the path is parsed and each property resolved once for the whole loop,
// the values are set by the command itself and the body keeps its
// bytecode, so a row costs no command dispatch beyond the body's own. A
// variable whose value the body leaves alone and keeps no reference to
// gets the next row's value written into that same object, without a
// lookup by name (DvRowVariables); so a write trace on such a variable
// fires only when a new value object is stored by name. A row number in
// the path is ignored.
//
// Properties are named as in dv::get (name:T or a bare name) and read as
// dv::get reads them: a property the view lacks gives what dv::get gives
// for it. break, continue, return and errors behave as in dv::loop; an
// error adds "("dv::foreach" body line N)" to the error information. The
// variables keep the values of the last row visited; the result is empty.
//
// The body may change the view: the row count is read again before every
// row, so rows removed by the body end the loop early and rows it appends
// before limit are visited. A path that stops naming a view while the loop
// runs (its storage closed, the view dropped, a row on the path removed)
// ends the loop with an error; a path that names no view from the start
// visits no row, as dv::loop does.

#include <algorithm>

#include "tclbinding/dv_path.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/loop_body.h"
#include "tclbinding/row_variables.h"
#include "tclbinding/tcl_obj_ref.h"

namespace {

const char* const kViewGone =
    "view is gone: its storage was closed or its path no longer resolves";

}  // namespace

// A path that goes stale while the loop runs is parsed again from the
// cursor's text. The loop holds the path it last used: a storage closed
// (even if opened again) detaches it, which leaves it without an item.
int DvTcl::ForeachCmd() {
  Tcl_Obj* body = objv_[objc_ - 1];
  DvRowVariables variables(interp());
  if (variables.parse(objv_[1]) != TCL_OK) return fail();
  // A cursor of the command's own: the body cannot convert it to anything
  // else, and a stale path is parsed again from its text.
  DvObjRef cursor(Tcl_DuplicateObj(objv_[2]));
  DvPathRef held(asPath(cursor.get()));
  long rows = held->view().rowCount();
  long first = objc_ > 4 ? exprLong(objv_[3]) : 0;
  long limit = objc_ > 5 ? exprLong(objv_[4]) : rows;
  if (error() != TCL_OK) return error();
  if (!held->resolved()) limit = 0;

  for (long i = std::max(first, 0L); i < limit; ++i) {
    DvPath* path = asPath(cursor.get());
    if (path != held.get()) {
      if (held->item() == nullptr || !path->resolved()) return fail(kViewGone);
      held = DvPathRef(path);
    }
    c4_ViewHandle view = path->view();
    if (i >= view.rowCount()) break;
    if (variables.assign(view, view.row(static_cast<int>(i))) != TCL_OK)
      return fail();
    int code = TCL_OK;
    DvLoopStep next = DvRunLoopBody(interp(), body, &code, "foreach");
    if (next == DvLoopStep::kStop) break;
    if (next == DvLoopStep::kFail) return fail(nullptr, code);
  }
  Tcl_ResetResult(interp());
  return TCL_OK;
}
