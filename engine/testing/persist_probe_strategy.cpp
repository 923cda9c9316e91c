// A file strategy that watches and interferes with transfers (see
// persist_probe_strategy.h).

#include "testing/persist_probe_strategy.h"

#include <cerrno>

int PersistProbeStrategy::dataRead(int pos, void* buf, int len) {
  ++reads;
  const int n = c4_FileStrategy::dataRead(pos, buf, len);
  // Only a positive result adds to bytesRead; a failed read's -1 is not counted.
  if (n > 0) bytesRead += n;
  return n;
}

void PersistProbeStrategy::dataWrite(int pos, const void* buf, int len) {
  ++writes;
  const uint8_t first = len > 0 ? *static_cast<const uint8_t*>(buf) : 0;
  // The event is logged before the drop and fail checks, so dropped and failed writes appear in
  // events too; first is 0 for an empty write.
  events.push_back({'W', pos, len, first});
  // Dropping is checked first, so when both limits pass, the write is dropped and failure stays
  // unset.
  if (dropAfterWrites >= 0 && writes > dropAfterWrites) return;
  if (failAfterWrites >= 0 && writes > failAfterWrites) {
    failure = ENOSPC;
    return;
  }
  // Only writes that reach the file add to bytesWritten.
  bytesWritten += len;
  c4_FileStrategy::dataWrite(pos, buf, len);
}

void PersistProbeStrategy::dataCommit(int limit) {
  ++flushes;
  events.push_back({'F', limit, 0, 0});
  // Only the flush whose count equals failFlush fails; later flushes go through.
  if (flushes == failFlush) {
    failure = EIO;
    return;
  }
  c4_FileStrategy::dataCommit(limit);
}

void PersistProbeStrategy::resetFileMapping() {
  // With mapped_ false, the base class's mapping reset is never called.
  if (mapped_) c4_FileStrategy::resetFileMapping();
}
