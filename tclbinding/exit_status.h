// DvExitStatus: what becomes of automatic commits that fail while storages
// are closed without a script to report to (the interpreter is deleted or
// the process exits).
//
// Each such failure is written to standard error at once, naming the tag,
// the file and the system's reason. When the process then ends with exit
// status 0, it ends with status 1 instead, so that a caller sees that the
// changes were not stored; any other status is kept. (Tcl runs the exit
// handlers that close storages before it calls exit(); the status is
// changed in a handler of exit() itself, registered with on_exit on the
// first failure.)

#ifndef RIZERIZU_TCLBINDING_EXIT_STATUS_H
#define RIZERIZU_TCLBINDING_EXIT_STATUS_H

#include "core/str.h"

class DvExitStatus {
 public:
  // Reports that the automatic commit of the storage tag on fileName
  // failed (systemError: an errno value, or 0 when not known).
  static void commitLost(const c4_Str& tag, const c4_Str& fileName,
                         int systemError);
};

#endif
