// c4_TclStream: the engine's stream on a Tcl channel, through which
// dv::file load and dv::file save move whole datafiles. The channel stays
// the caller's: the stream never closes it, and reads no more bytes of it
// than the engine asks for.

#ifndef RIZERIZU_TCLBINDING_TCL_STREAM_H
#define RIZERIZU_TCLBINDING_TCL_STREAM_H

#include <tcl.h>

#include "core/stream.h"

class c4_TclStream : public c4_Stream {
 public:
  explicit c4_TclStream(Tcl_Channel channel) : channel_(channel) {}

  // Tcl_Read of up to len bytes: the count, 0 at the end, -1 on error.
  int read(void* buf, int len) override;
  // Tcl_Write of len bytes: false when the channel reported an error.
  bool write(const void* buf, int len) override;

 private:
  Tcl_Channel channel_;
};

#endif
