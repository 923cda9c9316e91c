// c4_TclStream: reads and writes of a Tcl channel (see tcl_stream.h).

#include "tclbinding/tcl_stream.h"

int c4_TclStream::read(void* buf, int len) {
  if (len <= 0) return 0;
  return Tcl_Read(channel_, static_cast<char*>(buf), len);
}

bool c4_TclStream::write(const void* buf, int len) {
  if (len <= 0) return true;
  return Tcl_Write(channel_, static_cast<const char*>(buf), len) != -1;
}
