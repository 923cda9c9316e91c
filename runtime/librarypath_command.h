// Package pwb: the command `librarypath ?dir?`, which reads Tcl's library
// path or replaces it and sets up encodings and the executable name again.
#ifndef RIZERIZU_RUNTIME_LIBRARYPATH_COMMAND_H
#define RIZERIZU_RUNTIME_LIBRARYPATH_COMMAND_H

#include <tcl.h>

extern "C" int Pwb_Init(Tcl_Interp *interp);

#endif
