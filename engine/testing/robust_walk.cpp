// The walk over a possibly damaged datafile image (see robust_walk.h).

#include "testing/robust_walk.h"

#include "core/byte_buf.h"
#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"
#include "testing/persist_memory_stream.h"
#include "testing/robust_mapped_strategy.h"

namespace {

void walkView(const c4_ViewHandle& view, int& budget);

// Reads one cell as its type, descending into subviews.
void readCell(const c4_CellRef& cell, int& budget) {
  switch (cell.property().typeCode()) {
    case 'V':
      walkView(cell.asView(), budget);
      return;
    case 'S':
      (void)cell.asText();
      return;
    case 'B':
      (void)cell.asBytes();
      return;
    case 'L':
      (void)cell.asLong();
      return;
    case 'F':
      (void)cell.asFloat();
      return;
    case 'D':
      (void)cell.asDouble();
      return;
    default:
      (void)cell.asInt();
      return;
  }
}

// A view without columns has no cells to read, however many rows it
// claims.
void walkView(const c4_ViewHandle& view, int& budget) {
  const int columns = view.propertyCount();
  if (columns == 0) return;
  for (int r = 0; r < view.rowCount() && budget > 0; ++r) {
    for (int c = 0; c < columns && budget > 0; ++c) {
      --budget;
      readCell(view.cell(r, view.nthProperty(c)), budget);
    }
  }
}

void walk(const c4_ViewHandle& view, int cellBudget) {
  int budget = cellBudget;
  walkView(view, budget);
}

// Saves the storage into memory and reads every cell of the copy.
void saveAndReload(const c4_StorageRoot& db, int cellBudget) {
  PersistMemoryStream saved;
  saved.writeLimit = kRobustWriteLimit;
  if (!db.saveTo(saved)) return;
  c4_StorageRoot copy;
  if (copy.loadFrom(saved)) walk(copy, cellBudget);
}

}  // namespace

bool RobustOpenAndWalk(const std::vector<uint8_t>& image, c4_OpenMode mode,
                       int cellBudget) {
  RobustMappedStrategy strategy(image);
  strategy.sizeLimit = kRobustWriteLimit;
  {
    c4_StorageRoot db(&strategy, false, mode);
    walk(db, cellBudget);
    saveAndReload(db, cellBudget);
    if (mode == c4_OpenMode::kReadWrite) db.commit();
  }
  bool inside = !strategy.readBeforeStart();
  if (mode == c4_OpenMode::kReadWrite) {
    RobustMappedStrategy after(strategy.bytes());
    {
      c4_StorageRoot db(&after, false, c4_OpenMode::kReadOnly);
      walk(db, cellBudget);
    }
    inside = inside && !after.readBeforeStart();
  }
  return inside;
}
