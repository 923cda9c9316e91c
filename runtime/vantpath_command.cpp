// Package dizazadudu. The stored path is one heap string for the whole
// process, absent until the package is first initialised. Every interpreter
// that loads the package links its variable `::tcl::vantpath` to that string
// read-only, so a read always yields the path of the moment.

#include "runtime/vantpath_command.h"

#include <cstring>

namespace {

// Invariant: null, or a NUL-terminated block from Tcl_Alloc owned here.
char *storedPath = nullptr;

// Replaces the stored path by a copy of `path`; a null path changes nothing.
void StorePath(const char *path) {
  if (path == nullptr) return;
  size_t length = std::strlen(path);
  char *copy = Tcl_Alloc(static_cast<unsigned>(length + 1));
  std::memcpy(copy, path, length + 1);
  Tcl_Free(storedPath);
  storedPath = copy;
}

const char *CurrentPath() {
  if (storedPath != nullptr) return storedPath;
  const char *executable = Tcl_GetNameOfExecutable();
  return executable != nullptr ? executable : "";
}

int VantpathCmd(ClientData, Tcl_Interp *interp, int objc,
                Tcl_Obj *const objv[]) {
  if (objc > 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "?path?");
    return TCL_ERROR;
  }
  if (objc == 2) StorePath(Tcl_GetString(objv[1]));
  Tcl_SetObjResult(interp, Tcl_NewStringObj(CurrentPath(), -1));
  return TCL_OK;
}

}  // namespace

extern "C" int Dizazadudu_Init(Tcl_Interp *interp) {
  Tcl_CreateObjCommand(interp, "::tcl::vantpath", VantpathCmd, nullptr,
                       nullptr);
  // Linking fails when this interpreter already linked the variable; the
  // existing link serves just as well.
  if (Tcl_LinkVar(interp, "::tcl::vantpath",
                  reinterpret_cast<char *>(&storedPath),
                  TCL_LINK_STRING | TCL_LINK_READ_ONLY) != TCL_OK) {
    Tcl_ResetResult(interp);
  }
  if (storedPath == nullptr) StorePath(Tcl_GetNameOfExecutable());
  return Tcl_PkgProvide(interp, "dizazadudu", "1.0");
}
