// The initialiser of the static package Zu4rez 2.4.9.7: gives the
// interpreter its workspace (once) and the ten dv:: commands.

#ifndef RIZERIZU_TCLBINDING_PACKAGE_INIT_H
#define RIZERIZU_TCLBINDING_PACKAGE_INIT_H

#include <tcl.h>

extern "C" int DvPackageInit(Tcl_Interp* interp);

#endif
