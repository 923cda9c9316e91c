// The "dv" channel type: Tcl channels whose bytes are one bytes cell of a
// row, carried out by a SiasStrategy (sias_strategy.h).
//
// Channels are named "dv1", "dv2", ... from one process-wide counter. They
// read from and write at the strategy's position and seek like file
// channels, with 64-bit positions: a seek to a position below 0 fails with
// EINVAL, one beyond the cell is allowed (reads there deliver nothing,
// writes fill the gap with zero bytes, as far as a cell can grow). A write
// the engine refuses, and any write after it, fails with EINVAL; so does
// every transfer once the row or its storage is gone. Like a file, the
// channel is always ready: while watched it reports itself readable or
// writable at each turn of the event loop, so file events and background
// fcopy work. It has no options of its own and no operating-system
// handle. Its procedures take DvLock, since Tcl calls them outside any
// dv:: command.

#ifndef RIZERIZU_TCLBINDING_CELL_CHANNEL_H
#define RIZERIZU_TCLBINDING_CELL_CHANNEL_H

#include <tcl.h>

class SiasStrategy;

// Creates and registers in interp a channel on the strategy, which the
// channel then owns (closing the channel deletes it). mask is TCL_READABLE,
// TCL_WRITABLE or both; atEnd positions the channel at the end of the
// cell.
Tcl_Channel DvCreateCellChannel(Tcl_Interp* interp, SiasStrategy* strategy,
                                int mask, bool atEnd);

#endif
