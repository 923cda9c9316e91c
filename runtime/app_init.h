// The runtime's application initialiser, called once by Tcl_Main for the
// main interpreter before the startup script or the interactive loop runs.
#ifndef RIZERIZU_RUNTIME_APP_INIT_H
#define RIZERIZU_RUNTIME_APP_INIT_H

#include <tcl.h>

// Repairs closed standard channels, registers the static packages, sets the
// rc file, runs the boot script inside Tcl_Init and switches to an attached
// main.tcl when the mounted executable holds one.
extern "C" int RuntimeAppInit(Tcl_Interp *interp);

#endif
