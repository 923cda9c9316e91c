// Durable flushing of a datafile (see sync_datafile.h).

#include "persist/io/sync_datafile.h"

#include "core/strategy.h"

void c4_SyncDatafile(c4_Strategy& strategy) {
  strategy.dataCommit(0);
  if (strategy.failure != 0) return;
  strategy.dataSync();
}
