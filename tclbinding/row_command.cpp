// dv::row: making, appending, deleting, inserting and replacing rows.
//
//   dv::row create ?prop value ...?          a cursor on a new temporary row
//   dv::row append path ?prop value ...?     a cursor on a new last row; a
//                                            single word is split as a list
//   dv::row delete cursor ?count?            count rows from the cursor on
//   dv::row insert cursor ?count? ?cursor2?  count empty rows, or copies
//                                            of cursor2's row
//   dv::row replace cursor ?cursor2?         the row becomes cursor2's row,
//                                            or an empty one
//
// Inserting, removing or replacing rows changes what the subview paths
// below the view's rows name, so those paths are marked stale.

#include <climits>

#include "core/row_value.h"
#include "tclbinding/cell_value.h"
#include "tclbinding/cursor_type.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/tcl_obj_ref.h"

namespace {

const char* const kRowOptions[] = {"create", "append",  "delete",
                                   "insert", "replace", nullptr};
enum RowOption { kCreate, kAppend, kDelete, kInsert, kReplace };
// The most words each option takes (command word included; 0: no limit)
// and its usage, in option order.
const int kMaxWords[] = {0, 0, 4, 5, 4};
const char* const kForms[] = {
    "row create ?prop value ...?", "row append path ?prop value ...?",
    "row delete cursor ?count?", "row insert cursor ?count? ?cursor2?",
    "row replace cursor ?cursor2?"};

}  // namespace

int DvTcl::RowCmd() {
  int option = getIndex(objv_[1], kRowOptions);
  if (error() != TCL_OK) return error();
  if (option != kCreate && objc_ < 3) return usageError();
  if (checkMaxWords(kMaxWords[option], kForms[option]) != TCL_OK)
    return error();
  switch (option) {
    case kCreate:
      return rowCreate();
    case kAppend:
      return rowAppend();
    case kDelete:
      return rowDelete();
    case kInsert:
      return rowInsert();
    default:
      return rowReplace();
  }
}

int DvTcl::rowCreate() {
  DvObjRef cursor(workspace()->newCursor());
  DvRowRef row = asRowRef(cursor.get(), DvRowMode::kExtendRow);
  setValues(row, objc_ - 2, objv_ + 2);
  if (error() == TCL_OK) Tcl_SetObjResult(interp(), cursor.get());
  return error();
}

// The argument is converted before it is duplicated, so that it keeps its
// path for the next call and the duplicate shares it.
int DvTcl::rowAppend() {
  asPath(objv_[2]);
  DvObjRef cursor(Tcl_DuplicateObj(objv_[2]));
  int before = asView(cursor.get()).rowCount();
  changeIndex(cursor.get(), before);
  int count = objc_ - 3;
  Tcl_Obj* const* pairs = objv_ + 3;
  if (count == 1) {
    Tcl_Obj** elements = nullptr;
    if (Tcl_ListObjGetElements(interp(), objv_[3], &count, &elements) != TCL_OK)
      return fail();
    pairs = elements;
  }
  DvRowRef row = asRowRef(cursor.get(), DvRowMode::kExtendRow);
  setValues(row, count, pairs);
  if (error() != TCL_OK) {
    if (row.view.rowCount() > before) row.view.setRowCount(before);
    return error();
  }
  Tcl_SetObjResult(interp(), cursor.get());
  return TCL_OK;
}

int DvTcl::rowDelete() {
  DvPathRef path(asPath(objv_[2]));
  DvRowRef row = asRowRef(objv_[2], DvRowMode::kExistingRow);
  int count = objc_ > 3 ? getInt(objv_[3]) : 1;
  if (error() != TCL_OK) return error();
  if (path->isStorageRoot() && count > 0) return fail(kDvFixedRootRow);
  int rest = row.view.rowCount() - row.index;
  if (count > rest) count = rest;
  if (count > 0) {
    row.view.removeAt(row.index, count);
    workspace()->invalidateBelow(*path.get());
  }
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}

// cursor2 is looked up after the empty rows are in place; when its row
// does not exist the inserted rows go again, so a failed call changes
// nothing.
int DvTcl::rowInsert() {
  DvPathRef path(asPath(objv_[2]));
  DvRowRef row = asRowRef(objv_[2], DvRowMode::kLimitRow);
  int count = objc_ > 3 ? getInt(objv_[3]) : 1;
  if (error() != TCL_OK) return error();
  if (count > 0) {
    if (count > INT_MAX - row.view.rowCount())
      return fail("view index is too large");
    if (!row.view.insertAt(row.index, c4_RowValue(), count))
      return fail(kDvViewTooLarge);
    workspace()->invalidateBelow(*path.get());
    if (objc_ > 4) {
      DvRowRef source = asRowRef(objv_[4], DvRowMode::kExistingRow);
      for (int i = 0; i < count && error() == TCL_OK; ++i) {
        if (!row.view.setAtGrow(row.index + i, source.cursor()))
          fail(kDvValueTooLarge);
      }
      if (error() != TCL_OK) {
        row.view.removeAt(row.index, count);
        workspace()->invalidateBelow(*path.get());
        return error();
      }
      workspace()->invalidateBelow(*path.get());
    }
  }
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}

int DvTcl::rowReplace() {
  DvPathRef path(asPath(objv_[2]));
  DvRowRef row = asRowRef(objv_[2], DvRowMode::kExistingRow);
  if (error() != TCL_OK) return error();
  if (objc_ > 3) {
    DvRowRef source = asRowRef(objv_[3], DvRowMode::kExistingRow);
    if (error() != TCL_OK) return error();
    if (!row.view.setAtGrow(row.index, source.cursor()))
      return fail(kDvValueTooLarge);
  } else {
    row.view.setAtGrow(row.index, c4_RowValue());
  }
  workspace()->invalidateBelow(*path.get());
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}
