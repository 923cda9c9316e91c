// The fenced channel command of the Tcl-layer fuzzer: lets fuzz scripts
// use the channels that dv::channel opens (and the sandbox channel) the
// way scripts do, without reaching any other channel of the process.
//
//   ::fuzz::chan op channel ?arg?
//
// op picks one of read, write, seek, tell, eof, flush, binary, copy and
// close by its name or, for any other word, by its bytes. The channel is
// the sandbox channel or a "dv" channel named as such; any other word
// picks one of the interpreter's dv channels in the order they were opened
// (a number word k the k-th, modulo their count), so that scripts need not
// know the process-wide channel numbers. No other channel is reachable, so
// that the process's standard channels stay untouched.
// The argument is the byte count to read, the text to write, the seek
// offset (a number word; seeks are from the start, or from the current
// position or the end when the word ends in "c" or "e"), or the number of
// bytes to copy from the channel to the sandbox channel.

#ifndef RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_CHANNELS_H
#define RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_CHANNELS_H

#include <tcl.h>

#include <string>

// The Tcl name of the fenced channel command.
extern const char kTclFuzzChanCommand[];

// Whether the first word of a fuzz command names the channel command.
bool TclFuzzIsChannelWord(const std::string& word);

// Creates the command in interp; sandboxChannel is the name of the
// sandbox channel, read at each call (it changes from run to run).
void TclFuzzAddChannelCommand(Tcl_Interp* interp,
                              const std::string* sandboxChannel);

#endif  // RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_CHANNELS_H
