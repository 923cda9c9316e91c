// Durable flushing of a datafile (see sync_datafile.h).

#include "persist/sync_datafile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "persist/file_strategy.h"

void c4_SyncDatafile(c4_Strategy& strategy) {
  // Buffered writes are flushed first; a failed flush leaves its error in failure and the sync is
  // skipped.
  strategy.dataCommit(0);
  if (strategy.failure != 0) return;
  const c4_FileStrategy* file = dynamic_cast<c4_FileStrategy*>(&strategy);
  // Only a file strategy with an open stdio file is synced; other strategies stop after the flush.
  if (file == nullptr || file->file() == nullptr) return;
  if (fdatasync(fileno(file->file())) != 0) {
    strategy.failure = errno != 0 ? errno : -1;
  }
}
