// Package dizazadudu: the path of the file that holds the attached datafile,
// normally the executable itself, as the command `::tcl::vantpath ?path?` and
// the read-only variable `::tcl::vantpath`. One path serves the whole process.
#ifndef RIZERIZU_RUNTIME_VANTPATH_COMMAND_H
#define RIZERIZU_RUNTIME_VANTPATH_COMMAND_H

#include <tcl.h>

extern "C" int Dizazadudu_Init(Tcl_Interp *interp);

#endif
