// dv::cursor: cursors kept in Tcl variables.
//
//   dv::cursor create var ?path? ?index?   var gets a cursor on path (a new
//                                          temporary row without one), row
//                                          index (default 0)
//   dv::cursor position var ?index?        var's row index, or sets it
//   dv::cursor incr var ?step?             adds step (default 1)
//
// index and step are integers or "end", the view's row count minus 1. No
// range check is made: a cursor may point past the end of its view.

#include <climits>
#include <cstring>

#include "tclbinding/cursor_type.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/int_range.h"
#include "tclbinding/tcl_obj_ref.h"

namespace {

const char* const kCursorOptions[] = {"create", "position", "incr", nullptr};
enum CursorOption { kCreate, kPosition, kIncr };

}  // namespace

int DvTcl::CursorCmd() {
  int option = getIndex(objv_[1], kCursorOptions);
  if (error() != TCL_OK) return error();
  Tcl_Obj* name = objv_[2];
  Tcl_Obj* cursor;
  int next;  // the word holding the index or step
  if (option == kCreate) {
    cursor = objc_ > 3 ? objv_[3] : workspace()->newCursor();
    next = 4;
  } else {
    cursor = Tcl_ObjGetVar2(interp(), name, nullptr, TCL_LEAVE_ERR_MSG);
    if (cursor == nullptr) return fail();
    next = 3;
  }
  if (Tcl_IsShared(cursor)) cursor = Tcl_DuplicateObj(cursor);
  DvObjRef hold(cursor);
  asPath(cursor);
  long long old = DvCursorType::index(cursor);

  long long value = option == kIncr ? 1 : 0;
  if (objc_ > next) {
    int32_t given = 0;
    if (DvGetInt32(interp(), objv_[next], &given) == TCL_OK) {
      value = given;
    } else if (std::strcmp(Tcl_GetString(objv_[next]), "end") == 0) {
      Tcl_ResetResult(interp());
      value = asView(cursor).rowCount() - 1;
    } else {
      return fail();
    }
  } else if (option == kPosition) {
    Tcl_SetObjResult(interp(), Tcl_NewIntObj(static_cast<int>(old)));
    return TCL_OK;
  }
  long long index = option == kIncr ? old + value : value;
  if (index < INT_MIN || index > INT_MAX)
    return fail("view index is out of range");
  changeIndex(cursor, static_cast<int>(index));
  if (Tcl_ObjSetVar2(interp(), name, nullptr, cursor, TCL_LEAVE_ERR_MSG) ==
      nullptr)
    return fail();
  Tcl_SetObjResult(interp(), cursor);
  return TCL_OK;
}
