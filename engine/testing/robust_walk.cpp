// The walk over a possibly damaged datafile image (see robust_walk.h).

#include "testing/robust_walk.h"

#include "persist/storage_root.h"
#include "testing/persist_dump.h"
#include "testing/persist_memory_stream.h"
#include "testing/robust_mapped_strategy.h"

namespace {

// Saves the storage into memory and reads every cell of the copy.
void saveAndReload(const c4_StorageRoot& db) {
  PersistMemoryStream saved;
  if (!db.saveTo(saved)) return;
  c4_StorageRoot copy;
  if (copy.loadFrom(saved)) DumpStorage(copy);
}

}  // namespace

bool RobustOpenAndWalk(const std::vector<uint8_t>& image, int mode) {
  RobustMappedStrategy strategy(image);
  {
    c4_StorageRoot db(&strategy, false, mode);
    DumpStorage(db);
    saveAndReload(db);
    if (mode == 1) db.commit();
  }
  bool inside = !strategy.readBeforeStart();
  if (mode == 1) {
    RobustMappedStrategy after(strategy.bytes());
    {
      c4_StorageRoot db(&after, false, 0);
      DumpStorage(db);
    }
    inside = inside && !after.readBeforeStart();
  }
  return inside;
}
