// DvCmdBase: see cmd_base.h.

#include "tclbinding/cmd_base.h"

#include <climits>
#include <new>

#include "tclbinding/cell_value.h"
#include "tclbinding/cursor_type.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/int_range.h"
#include "tclbinding/property_type.h"

const char* const kDvFixedRootRow = "a storage's root view has exactly one row";
const char* const kDvTooManyNames = "too many property names";
const char* const kDvViewTooLarge =
    "view cannot grow that large: a view holds at most 2147483647 rows and a "
    "column at most 2 GiB";

DvCmdBase::DvCmdBase(Tcl_Interp* interp, DvWorkspace* workspace)
    : interp_(interp), workspace_(workspace), error_(TCL_OK) {}

int DvCmdBase::fail(const char* message, int code) {
  if (error_ == TCL_OK) {
    if (message != nullptr)
      Tcl_SetObjResult(interp_, Tcl_NewStringObj(message, -1));
    error_ = code;
  }
  return error_;
}

int DvCmdBase::failSystem(const char* message, int systemError) {
  if (error_ == TCL_OK && systemError != 0) {
    Tcl_SetErrno(systemError);
    Tcl_PosixError(interp_);
  }
  return fail(message);
}

int DvCmdBase::outOfMemory() {
  Tcl_SetObjResult(interp_, Tcl_NewStringObj("not enough memory", -1));
  Tcl_SetErrorCode(interp_, "POSIX", "ENOMEM", "not enough memory", nullptr);
  error_ = TCL_ERROR;
  return error_;
}

int DvCmdBase::getInt(Tcl_Obj* obj) {
  int32_t value = 0;
  if (error_ == TCL_OK) error_ = DvGetInt32(interp_, obj, &value);
  return value;
}

long DvCmdBase::getLong(Tcl_Obj* obj) {
  long value = 0;
  if (error_ == TCL_OK) error_ = Tcl_GetLongFromObj(interp_, obj, &value);
  return value;
}

double DvCmdBase::getDouble(Tcl_Obj* obj) {
  double value = 0;
  if (error_ == TCL_OK) error_ = Tcl_GetDoubleFromObj(interp_, obj, &value);
  return value;
}

bool DvCmdBase::getBoolean(Tcl_Obj* obj) {
  int value = 0;
  if (error_ == TCL_OK) error_ = Tcl_GetBooleanFromObj(interp_, obj, &value);
  return value != 0;
}

long DvCmdBase::exprLong(Tcl_Obj* obj) {
  long value = 0;
  if (error_ == TCL_OK) error_ = Tcl_ExprLongObj(interp_, obj, &value);
  return value;
}

int DvCmdBase::getIndex(Tcl_Obj* obj, const char* const* table) {
  int index = -1;
  if (error_ != TCL_OK) return -1;
  error_ = Tcl_GetIndexFromObj(interp_, obj, table, "option", 0, &index);
  return error_ == TCL_OK ? index : -1;
}

int DvCmdBase::listLength(Tcl_Obj* obj) {
  int length = -1;
  if (error_ != TCL_OK) return -1;
  error_ = Tcl_ListObjLength(interp_, obj, &length);
  return error_ == TCL_OK ? length : -1;
}

void DvCmdBase::listAppend(Tcl_Obj* list, Tcl_Obj* obj) {
  if (error_ != TCL_OK) {
    if (obj != nullptr && obj->refCount == 0) {  // made for the list: free it
      Tcl_IncrRefCount(obj);
      Tcl_DecrRefCount(obj);
    }
    return;
  }
  if (obj == nullptr) {
    error_ = TCL_ERROR;
    return;
  }
  error_ = Tcl_ListObjAppendElement(interp_, list, obj);
}

DvPath* DvCmdBase::asPath(Tcl_Obj* obj) {
  return DvCursorType::convert(obj, *workspace_);
}

c4_ViewHandle DvCmdBase::asView(Tcl_Obj* obj) { return asPath(obj)->view(); }

void DvCmdBase::changeIndex(Tcl_Obj* obj, int index) {
  asPath(obj);
  DvCursorType::setIndex(obj, index);
}

// A path that did not resolve has no rows: every row of it is out of range,
// and it never grows, since what was written there would be lost. A
// storage's root view keeps its one row: a datafile whose root has any
// other number of rows cannot be read back.
DvRowRef DvCmdBase::asRowRef(Tcl_Obj* obj, DvRowMode mode) {
  DvPath* path = asPath(obj);
  DvRowRef row(path->view(), DvCursorType::index(obj));
  if (mode == DvRowMode::kNoCheck) return row;
  int count = row.view.rowCount();
  int index = row.index;
  if (!path->resolved()) {
    fail(index < 0 && mode != DvRowMode::kExistingRow
             ? "view index is negative"
             : "view index is out of range");
    return row;
  }
  if (mode == DvRowMode::kExistingRow) {
    if (index < 0 || index >= count) fail("view index is out of range");
    return row;
  }
  if (path->isStorageRoot() &&
      (mode == DvRowMode::kLimitRow || index >= count)) {
    fail(kDvFixedRootRow);
    return row;
  }
  if (mode == DvRowMode::kExtendRow && index >= count) {
    if (index == INT_MAX) {
      fail("view index is too large");
      return row;
    }
    if (!row.view.setRowCount(index + 1)) {
      fail(kDvViewTooLarge);
      return row;
    }
    count = index + 1;
  }
  if (count < index) {
    fail("view index is too large");
  } else if (index < 0) {
    fail("view index is negative");
  }
  return row;
}

const c4_Prop& DvCmdBase::asProperty(Tcl_Obj* obj, const c4_ViewHandle& view) {
  return DvPropertyType::asProperty(obj, view);
}

Tcl_Obj* DvCmdBase::getValue(const c4_RowCursor& row, const c4_Prop& prop,
                             Tcl_Obj* obj) {
  Tcl_Obj* value = DvGetValue(row, prop, obj);
  if (value == nullptr) fail(kDvUnsupportedType);
  return value;
}

void DvCmdBase::setValue(const c4_RowCursor& row, const c4_Prop& prop,
                         Tcl_Obj* obj) {
  if (error_ != TCL_OK) return;
  if (prop.propId() < 0) {
    fail(kDvTooManyNames);
    return;
  }
  // Caught here rather than only by the dispatcher, so that a command
  // that grew a view for the value takes those rows back.
  try {
    error_ = DvSetValue(interp_, row, prop, obj);
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
}

// The property is copied: converting the value may convert the very object
// that holds it (the same word used as property and value).
void DvCmdBase::setValues(const DvRowRef& row, int count,
                          Tcl_Obj* const* objv) {
  for (int i = 0; i + 1 < count && error_ == TCL_OK; i += 2) {
    c4_Prop prop = asProperty(objv[i], row.view);
    setValue(row.cursor(), prop, objv[i + 1]);
  }
}
