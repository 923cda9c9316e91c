// c4_SyncDatafile: makes a datafile's writes durable.
//
// Flushing stdio buffers hands the bytes to the operating system but does
// not order them on disk: after a power loss any subset of the flushed
// writes may be missing. A commit therefore waits, at the points where
// the order matters (after the back-pointer that a growing commit writes
// first, and before and after the root record that switches generations),
// until everything written so far is on stable storage.

#ifndef DORVANE_PERSIST_IO_SYNC_DATAFILE_H_
#define DORVANE_PERSIST_IO_SYNC_DATAFILE_H_

class c4_Strategy;

// Flushes the strategy's writes (dataCommit (0)) and, when that succeeded,
// waits for stable storage (dataSync). A failure of either is recorded in
// strategy.failure.
void c4_SyncDatafile(c4_Strategy& strategy);

#endif  // DORVANE_PERSIST_IO_SYNC_DATAFILE_H_
