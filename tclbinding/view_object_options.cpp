// The options of view objects ($obj option ?arg ...?), except "view",
// whose operations are in view_object_operations.cpp.
//
//   close                         deletes the object's command
//   delete cursor ?cursor2?       removes rows cursor .. cursor2
//   exists cursor ?prop ...?      1 when the row exists, else 0
//   find ?prop value ...?         the first row equal to the key, or
//                                 "not found"
//   get cursor ?prop ...?         cells of a row (as dv::get)
//   properties, info              name or name:T of each property
//   insert cursor ?prop value ...?
//                                 inserts a row made of the pairs
//   open cursor prop              a new object on a row's subview
//   search prop value             bisection on a view sorted on prop: the
//                                 row, or -1
//   select ?criterion ...?        a new object on the selected rows
//   set cursor prop ?value ...?   sets cells of a row; with only the
//                                 cursor, as get
//   size ?newsize?                the row count, after resizing
//   loop var ?first? ?limit? ?step? body
//                                 runs body with var set to row numbers

#include <climits>

#include "core/cell_ref.h"
#include "core/text_compare.h"
#include "tclbinding/cell_value.h"
#include "tclbinding/loop_body.h"
#include "tclbinding/property_list.h"
#include "tclbinding/selector.h"
#include "tclbinding/view_object.h"

namespace {

// Three-way comparison of two ordered values.
template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int DvView::closeOption() {
  if (cmdToken_ != nullptr) Tcl_DeleteCommandFromToken(interp(), cmdToken_);
  Tcl_ResetResult(interp());
  return TCL_OK;
}

// Both rows are positions up to the row count, so "end" as the first
// removes nothing and "0 end" removes every row.
int DvView::deleteOption() {
  int first = rowArgument(objv_[2], RowCheck::kInsert);
  int count = 1;
  if (objc_ > 3) {
    int last = rowArgument(objv_[3], RowCheck::kInsert);
    count = last - first + 1;
  }
  if (error() != TCL_OK) return error();
  int rows = view_.rowCount();
  if (count > rows - first) count = rows - first;
  if (count > 0) view_.removeAt(first, count);
  Tcl_ResetResult(interp());
  return TCL_OK;
}

// The check's message is dropped: a missing row is an answer here.
int DvView::existsOption() {
  rowArgument(objv_[2], RowCheck::kExisting);
  bool exists = error() == TCL_OK;
  setError(TCL_OK);
  Tcl_SetObjResult(interp(), Tcl_NewBooleanObj(exists));
  return TCL_OK;
}

// Views organised for lookups (hashed, ordered, indexed) narrow the scan
// themselves (c4_ViewHandle::find).
int DvView::findOption() {
  c4_RowValue key;
  if (!pairsRow(2, &key)) return error();
  int row = view_.find(key, 0);
  if (row < 0) return fail("not found");
  Tcl_SetObjResult(interp(), Tcl_NewIntObj(row));
  return TCL_OK;
}

int DvView::getOption() {
  int row = rowArgument(objv_[2], RowCheck::kExisting);
  if (error() != TCL_OK) return error();
  return getCells(DvRowRef(view_, row), objc_, objv_, 3, false);
}

int DvView::propertiesOption() {
  Tcl_SetObjResult(interp(), DvPropertyList(view_));
  return TCL_OK;
}

// The row is made whole before it goes in, so a value that fails leaves
// no row behind, and organised views place a complete key.
int DvView::insertOption() {
  int position = rowArgument(objv_[2], RowCheck::kInsert);
  if (error() != TCL_OK) return error();
  c4_RowValue row;
  if (!pairsRow(3, &row)) return error();
  if (!view_.insertAt(position, row)) {
    return fail("cannot insert rows into this view");
  }
  Tcl_SetObjResult(interp(), Tcl_NewIntObj(position));
  return TCL_OK;
}

int DvView::openOption() {
  int row = rowArgument(objv_[2], RowCheck::kExisting);
  if (error() != TCL_OK) return error();
  const c4_Prop* prop = subviewProperty(objv_[3]);
  if (prop == nullptr) return error();
  return newObject(view_.cell(row, *prop).asView());
}

// Bisection as the datafile's sorted views are searched: texts compare
// ignoring case, numbers by value. The value is converted once before
// the search, so that a bad value fails even on an empty view.
int DvView::searchOption() {
  c4_Prop prop = asProperty(objv_[2], view_);
  switch (prop.typeCode()) {
    case 'S':
      break;
    case 'I':
    case 'L':
      getLong(objv_[3]);
      break;
    case 'F':
    case 'D':
      getDouble(objv_[3]);
      break;
    default:
      return fail(kDvUnsupportedType);
  }
  if (error() != TCL_OK) return error();
  int low = 0;
  int high = view_.rowCount();
  while (high >= low) {
    int mid = low + (high - low) / 2;
    if (mid >= view_.rowCount()) break;
    int order = 0;
    if (compareCell(prop, objv_[3], mid, &order) != TCL_OK) return error();
    if (order == 0) {
      Tcl_SetObjResult(interp(), Tcl_NewIntObj(mid));
      return TCL_OK;
    }
    if (order < 0) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  Tcl_SetObjResult(interp(), Tcl_NewIntObj(-1));
  return TCL_OK;
}

// The value is read at each comparison; Tcl keeps the number it
// converted to in the object, so that costs no parse.
int DvView::compareCell(const c4_Prop& prop, Tcl_Obj* value, int row,
                        int* order) {
  c4_CellRef cell = view_.cell(row, prop);
  switch (prop.typeCode()) {
    case 'S': {
      int length = 0;
      const char* text = Tcl_GetStringFromObj(value, &length);
      const char* stored = cell.asText();
      *order = c4_compareNoCase(text, length, stored, kUntilNul);
      return TCL_OK;
    }
    case 'I':
      *order = Order(getLong(value), static_cast<long>(cell.asInt()));
      return error();
    case 'L':
      *order = Order(getLong(value), static_cast<long>(cell.asLong()));
      return error();
    case 'F':
      *order = Order(getDouble(value), cell.asFloat());
      return error();
    case 'D':
      *order = Order(getDouble(value), cell.asDouble());
      return error();
    default:
      return fail(kDvUnsupportedType);
  }
}

// The criteria are read as dv::select reads them; the result is a new
// object on the selection's output view: the matching row numbers in an
// "index" column, or the matching rows sorted when sorting was asked for.
int DvView::selectOption() {
  DvSelector selector(interp(), view_);
  if (selector.parseCriteria(*this, objc_ - 2, objv_ + 2) != TCL_OK)
    return error();
  c4_ViewHandle selected;
  if (selector.doSelect(nullptr, &selected) != TCL_OK) return fail();
  return newObject(selected);
}

int DvView::setOption() {
  if (objc_ == 3) return getOption();
  int row = rowArgument(objv_[2], RowCheck::kExisting);
  if (error() != TCL_OK) return error();
  if ((objc_ - 3) % 2 != 0) return fail("bad args: must be prop value pairs");
  setValues(DvRowRef(view_, row), objc_ - 3, objv_ + 3);
  if (error() != TCL_OK) return error();
  Tcl_ResetResult(interp());
  return TCL_OK;
}

int DvView::sizeOption() {
  if (objc_ > 2) {
    int count = getInt(objv_[2]);
    if (error() != TCL_OK) return error();
    if (count < 0) return fail("view size is negative");
    if (count != view_.rowCount() && !view_.setRowCount(count))
      return fail("cannot change the size of this view");
  }
  Tcl_SetObjResult(interp(), Tcl_NewIntObj(view_.rowCount()));
  return TCL_OK;
}

// The variable gets plain row numbers; unlike dv::loop, the rows visited
// are not held to the view's rows. The loop ends before a step would
// leave the range of a long.
int DvView::loopOption() {
  Tcl_Obj* name = objv_[2];
  Tcl_Obj* body = objv_[objc_ - 1];
  long first = objc_ > 4 ? exprLong(objv_[3]) : 0;
  long limit = objc_ > 5 ? exprLong(objv_[4]) : view_.rowCount();
  long step = objc_ > 6 ? exprLong(objv_[5]) : 1;
  if (error() != TCL_OK) return error();
  if (step == 0) return fail("increment has to be nonzero");
  for (long i = first; step > 0 ? i < limit : i > limit;) {
    if (Tcl_ObjSetVar2(interp(), name, nullptr, Tcl_NewLongObj(i),
                       TCL_LEAVE_ERR_MSG) == nullptr)
      return fail();
    int code = TCL_OK;
    DvLoopStep next = DvRunLoopBody(interp(), body, &code);
    if (next == DvLoopStep::kStop) break;
    if (next == DvLoopStep::kFail) return fail(nullptr, code);
    if (!DvAdvanceLoopRow(&i, step)) break;
  }
  Tcl_ResetResult(interp());
  return TCL_OK;
}
