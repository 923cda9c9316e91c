// The dvCursor object type; see cursor_type.h.

#include "tclbinding/cursor_type.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tclbinding/dv_lock.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/workspace.h"

namespace {

void FreeCursor(Tcl_Obj* obj);
void DupCursor(Tcl_Obj* source, Tcl_Obj* copy);
void UpdateCursorString(Tcl_Obj* obj);
int SetCursorFromAny(Tcl_Interp* interp, Tcl_Obj* obj);

Tcl_ObjType cursorType = {
    DvCursorType::kName, FreeCursor,       DupCursor,
    UpdateCursorString,  SetCursorFromAny,
};

DvPath* PathOf(const Tcl_Obj* obj) {
  return static_cast<DvPath*>(obj->internalRep.twoPtrValue.ptr1);
}

int IndexOf(const Tcl_Obj* obj) {
  return static_cast<int>(
      reinterpret_cast<intptr_t>(obj->internalRep.twoPtrValue.ptr2));
}

// Replaces whatever representation obj has by (path, index).
void Install(Tcl_Obj* obj, DvPath* path, int index) {
  if (obj->typePtr != nullptr && obj->typePtr->freeIntRepProc != nullptr)
    obj->typePtr->freeIntRepProc(obj);
  obj->typePtr = &cursorType;
  obj->internalRep.twoPtrValue.ptr1 = path;
  obj->internalRep.twoPtrValue.ptr2 =
      reinterpret_cast<void*>(static_cast<intptr_t>(index));
}

void FreeCursor(Tcl_Obj* obj) {
  DvPath* path = PathOf(obj);
  DvLockGuard lock(path->interp());
  path->release();
  obj->typePtr = nullptr;
}

void DupCursor(Tcl_Obj* source, Tcl_Obj* copy) {
  DvPath* path = PathOf(source);
  DvLockGuard lock(path->interp());
  path->addRef();
  copy->typePtr = &cursorType;
  copy->internalRep = source->internalRep;
}

void UpdateCursorString(Tcl_Obj* obj) {
  DvPath* path = PathOf(obj);
  DvLockGuard lock(path->interp());
  const c4_Str& text = path->text();
  char number[24] = "";
  int index = IndexOf(obj);
  if (index >= 0) {
    std::snprintf(number, sizeof number, text.isEmpty() ? "%d" : "!%d", index);
  }
  size_t textLength = static_cast<size_t>(text.length());
  size_t numberLength = std::strlen(number);
  char* bytes = Tcl_Alloc(static_cast<unsigned>(textLength + numberLength + 1));
  std::memcpy(bytes, text.text(), textLength);
  std::memcpy(bytes + textLength, number, numberLength + 1);
  obj->bytes = bytes;
  obj->length = static_cast<int>(textLength + numberLength);
}

// Conversion through Tcl_ConvertToType: only possible in an interpreter
// that has a workspace.
int SetCursorFromAny(Tcl_Interp* interp, Tcl_Obj* obj) {
  DvWorkspace* workspace = DvWorkspace::of(interp);
  if (workspace == nullptr) {
    if (interp != nullptr) {
      Tcl_SetObjResult(
          interp,
          Tcl_NewStringObj("no dv:: workspace in this interpreter", -1));
    }
    return TCL_ERROR;
  }
  DvLockGuard lock(interp);
  DvCursorType::convert(obj, *workspace);
  return TCL_OK;
}

// The row number that follows the path part of a cursor text, or -1.
int TrailingIndex(const char* text, int length, int used) {
  if (used >= length || text[used] < '0' || text[used] > '9') return -1;
  long long value = 0;
  for (int i = used; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(value);
}

}  // namespace

void DvCursorType::registerType() { Tcl_RegisterObjType(&cursorType); }

bool DvCursorType::isCursor(const Tcl_Obj* obj) {
  return obj->typePtr == &cursorType;
}

DvPath* DvCursorType::path(const Tcl_Obj* obj) { return PathOf(obj); }

int DvCursorType::index(const Tcl_Obj* obj) { return IndexOf(obj); }

// A stale cursor gets its string form before its path goes, so that the
// text it is parsed from again is the one it stood for. So does a cursor
// made by another interpreter (objects travel through aliases): its text
// names this interpreter's storages here. The new path is made before the
// old one is released: a temporary row's slot then never looks free in
// between.
DvPath* DvCursorType::convert(Tcl_Obj* obj, DvWorkspace& workspace) {
  if (isCursor(obj)) {
    DvPath* path = PathOf(obj);
    if (!path->isStale() && path->interp() == workspace.interp()) return path;
  }
  int length = 0;
  const char* text = Tcl_GetStringFromObj(obj, &length);
  int used = 0;
  DvPath* path = workspace.getPath(text, length, &used);
  Install(obj, path, TrailingIndex(text, length, used));
  return path;
}

void DvCursorType::setIndex(Tcl_Obj* obj, int index) {
  Tcl_InvalidateStringRep(obj);
  obj->internalRep.twoPtrValue.ptr2 =
      reinterpret_cast<void*>(static_cast<intptr_t>(index));
}

Tcl_Obj* DvCursorType::newObject(DvPath* path, int index) {
  Tcl_Obj* obj = Tcl_NewObj();
  Tcl_InvalidateStringRep(obj);
  obj->typePtr = &cursorType;
  obj->internalRep.twoPtrValue.ptr1 = path;
  obj->internalRep.twoPtrValue.ptr2 =
      reinterpret_cast<void*>(static_cast<intptr_t>(index));
  return obj;
}
