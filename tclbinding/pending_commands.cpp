// dv::select: its command word, word count and usage text exist, its
// operation does not; calling it fails with a message that says so.

#include "tclbinding/dv_tcl.h"

int DvTcl::SelectCmd() { return fail("dv::select is not implemented"); }
