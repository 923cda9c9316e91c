// RuntimeAppInit: the start-up sequence between interpreter creation and the
// application. The order matters: the boot script must run inside Tcl_Init
// before Tcl's own library initialisation, and the main.tcl path must become
// the startup script only after Tcl_Main has read the command line.

#include "runtime/app_init.h"

#include <tclInt.h>

#include "runtime/mount_command.h"
#include "runtime/standard_channels.h"
#include "runtime/startup_scripts.h"
#include "runtime/static_packages.h"

namespace {

// Tcl_Init runs the pre-init script in every interpreter it initialises,
// including those made later by `interp create`. The boot script belongs to
// the main interpreter alone, so it is installed only around this call.
int InitialiseWithBootScript(Tcl_Interp *interp) {
  TclSetPreInitScript(runtimeBootScript);
  int code = Tcl_Init(interp);
  TclSetPreInitScript(nullptr);
  return code;
}

// Makes main.tcl, whose path the dispatch script left as the interpreter
// result, the script Tcl_Main evaluates next.
void SwitchToMainScript(Tcl_Interp *interp) {
  Tcl_Obj *namedScript = Tcl_GetStartupScript(nullptr);
  Tcl_SetStartupScript(Tcl_GetObjResult(interp), nullptr);
  if (namedScript == nullptr) {
    Tcl_Eval(interp, runtimeArgumentRepairScript);
  }
}

}  // namespace

extern "C" int RuntimeAppInit(Tcl_Interp *interp) {
  RepairStandardChannels();
  RegisterStaticPackages();
  // The boot script mounts the image with rizerizu::mount.
  Imagefs_Init(interp);
  Tcl_SetVar(interp, "tcl_rcFileName", runtimeRcFileName, TCL_GLOBAL_ONLY);

  if (InitialiseWithBootScript(interp) == TCL_ERROR) return TCL_ERROR;

  // Without main.tcl the dispatch script ends in a top-level "continue",
  // which comes back as an error; that, like any error of the test, means
  // "stay a plain shell".
  if (Tcl_EvalEx(interp, runtimeDispatchScript, -1, TCL_EVAL_GLOBAL) ==
      TCL_OK) {
    SwitchToMainScript(interp);
  }
  // Tcl_ResetResult copies an error's pending trace into errorInfo, so the
  // result is reset first and errorInfo emptied after it: a script must not
  // find the trace of the dispatch's "continue" there.
  Tcl_ResetResult(interp);
  Tcl_SetVar(interp, "errorInfo", "", TCL_GLOBAL_ONLY);
  return TCL_OK;
}
