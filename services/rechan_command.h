// Package rechan: `rechan command mode` creates a channel whose reads,
// writes, seeks and close are carried out by a Tcl command prefix.
#ifndef RIZERIZU_SERVICES_RECHAN_COMMAND_H
#define RIZERIZU_SERVICES_RECHAN_COMMAND_H

#include <tcl.h>

extern "C" int Rechan_Init(Tcl_Interp *interp);

#endif
