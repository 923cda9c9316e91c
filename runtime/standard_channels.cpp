// Repair of closed standard channels: a process started with descriptor 0, 1
// or 2 closed gets "/dev/null" in its place. When even that open fails, the
// channel stays unset and nothing is reported.

#include "runtime/standard_channels.h"

#include <tcl.h>

void RepairStandardChannels() {
  static const struct {
    int type;
    const char *mode;
  } kStandard[] = {{TCL_STDIN, "r"}, {TCL_STDOUT, "w"}, {TCL_STDERR, "w"}};

  for (const auto &standard : kStandard) {
    if (Tcl_GetStdChannel(standard.type) != nullptr) continue;
    Tcl_Channel channel =
        Tcl_OpenFileChannel(nullptr, "/dev/null", standard.mode, 0);
    if (channel != nullptr) {
      Tcl_SetChannelOption(nullptr, channel, "-encoding", "utf-8");
    }
    Tcl_SetStdChannel(channel, standard.type);
  }
}
