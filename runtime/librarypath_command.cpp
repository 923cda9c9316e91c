// Package pwb: `librarypath ?dir?`. Setting the path also sets up the system
// encoding again, so that encoding files are looked for under the new
// library, and recomputes the executable's name from argv0.

#include "runtime/librarypath_command.h"

#include <tclInt.h>

namespace {

void ReplaceLibraryPath(Tcl_Interp *interp, Tcl_Obj *dir) {
  // A one-element list, so that a directory name with blanks stays whole.
  Tcl_Obj *element = Tcl_DuplicateObj(dir);
  TclSetLibraryPath(Tcl_NewListObj(1, &element));
  TclpSetInitialEncodings();
  Tcl_FindExecutable(Tcl_GetVar(interp, "argv0", TCL_GLOBAL_ONLY));
}

int LibrarypathCmd(ClientData, Tcl_Interp *interp, int objc,
                   Tcl_Obj *const objv[]) {
  if (objc < 2) {
    Tcl_Obj *path = TclGetLibraryPath();
    if (path != nullptr) Tcl_SetObjResult(interp, path);
    return TCL_OK;
  }
  ReplaceLibraryPath(interp, objv[1]);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace

extern "C" int Pwb_Init(Tcl_Interp *interp) {
  Tcl_CreateObjCommand(interp, "librarypath", LibrarypathCmd, nullptr, nullptr);
  return Tcl_PkgProvide(interp, "pwb", "1.1");
}
