// The fixed Tcl texts that the start-up sequence evaluates.
#ifndef RIZERIZU_RUNTIME_STARTUP_SCRIPTS_H
#define RIZERIZU_RUNTIME_STARTUP_SCRIPTS_H

// The pre-init boot script: opens the executable as the storage "exe", finds
// boot.tcl in its attached datafile, expands it when it is compressed and
// evaluates it at global level. Runs inside Tcl_Init, before Tcl's own
// library initialisation. A writable buffer, as Tcl's pre-init hook takes one.
extern char runtimeBootScript[];

// Switches the startup script to main.tcl when the mounted executable holds
// one; otherwise ends in a top-level "continue", which the caller discards.
extern const char runtimeDispatchScript[];

// Drops the executable path that the dispatch script put in front of argv
// when no script was named on the command line.
extern const char runtimeArgumentRepairScript[];

// The rc file sourced before an interactive session.
extern const char runtimeRcFileName[];

#endif
