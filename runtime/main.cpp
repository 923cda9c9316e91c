// Process entry of the rizerizu executable: hands the command line to Tcl's
// shell main loop with the runtime's application initialiser. Tcl_Main
// creates the interpreter, runs the initialiser, then either the startup
// script or the interactive loop, and ends the process itself.

#include <tcl.h>

#include "runtime/app_init.h"

int main(int argc, char **argv) {
  Tcl_Main(argc, argv, RuntimeAppInit);
  return 0;
}
