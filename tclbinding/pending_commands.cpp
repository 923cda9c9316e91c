// dv::select and dv::channel: their command words, word counts and usage
// texts exist, their operations do not; calling them fails with a message
// that says so.

#include "tclbinding/dv_tcl.h"

int DvTcl::SelectCmd() { return fail("dv::select is not implemented"); }

int DvTcl::ChannelCmd() { return fail("dv::channel is not implemented"); }
