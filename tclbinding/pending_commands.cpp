// dv::channel: its command word, word counts and usage text exist, its
// operation does not; calling it fails with a message that says so.

#include "tclbinding/dv_tcl.h"

int DvTcl::ChannelCmd() { return fail("dv::channel is not implemented"); }
