// The walk over a possibly damaged datafile image (see robust_walk.h).

#include "testing/robust_walk.h"

#include <algorithm>
#include <vector>

#include "core/byte_buf.h"
#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"
#include "testing/persist_memory_stream.h"
#include "testing/robust_mapped_strategy.h"

namespace {

// With derive set, the walk also computes views from each view it reads
// (sorts, filters, groups, joins) and reads them.
void walkView(const c4_ViewHandle& view, int& budget, bool derive);

// Reads one cell as its type, descending into subviews.
void readCell(const c4_CellRef& cell, int& budget, bool derive) {
  switch (cell.property().typeCode()) {
    case 'V':
      walkView(cell.asView(), budget, derive);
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

void walkDerived(const c4_ViewHandle& view, int& budget);

// A view without columns has no cells to read, however many rows it
// claims.
void walkView(const c4_ViewHandle& view, int& budget, bool derive) {
  const int columns = view.propertyCount();
  if (columns == 0) return;
  for (int r = 0; r < view.rowCount() && budget > 0; ++r) {
    for (int c = 0; c < columns && budget > 0; ++c) {
      --budget;
      readCell(view.cell(r, view.nthProperty(c)), budget, derive);
    }
  }
  if (derive) walkDerived(view, budget);
}

// Views computed from what was loaded, over its columns other than
// subviews (comparing subviews row by row could take as long as reading
// every row of them). Only views small enough to sort within the budget.
constexpr int kDeriveRowLimit = 2000;

void walkDerived(const c4_ViewHandle& view, int& budget) {
  const int rows = view.rowCount();
  if (rows == 0 || rows > kDeriveRowLimit || rows > budget) return;
  c4_ViewHandle plain;
  for (int c = 0; c < view.propertyCount(); ++c)
    if (view.nthProperty(c).typeCode() != 'V')
      plain.addProperty(view.nthProperty(c));
  if (plain.propertyCount() == 0) return;
  budget -= rows * 8;  // the sorts below
  const c4_ViewHandle flat = view.project(plain);
  c4_ViewHandle first;
  first.addProperty(plain.nthProperty(0));
  c4_ViewHandle rest = flat.projectExcept(first);
  const c4_IntProp count("#walk#");
  const c4_ViewProp group("#group#");
  const c4_ViewHandle results[] = {
      flat.sorted(),
      flat.sortedOnDescending(rest, first),
      flat.filterMatch(flat.row(rows / 2)),
      flat.filterRange(flat.row(0), flat.row(rows - 1)),
      flat.countBy(first, count),
      flat.groupBy(first, group),
      flat.unique(),
      flat.join(first, flat.slice(0, 10), true),
  };
  for (const c4_ViewHandle& result : results) walkView(result, budget, false);
}

// --- Lookups through organised views over what was loaded ---

bool hasProperty(const c4_ViewHandle& view, const char* name, char type) {
  const int c = view.findProperty(name);
  return c >= 0 && view.nthProperty(c).typeCode() == type;
}

// Looks the keys of the first rows up through organised, a view
// organised over data on its first property: a row the lookup narrows to
// must hold the key. False when it does not.
bool lookUpKeys(const c4_ViewHandle& data, const c4_ViewHandle& organised,
                int& budget) {
  const int rows = std::min(data.rowCount(), 20);
  if (data.propertyCount() == 0) return true;
  const c4_Prop& key = data.nthProperty(0);
  if (key.typeCode() == 'V') return true;
  for (int r = 0; r < rows && budget > 0; ++r, --budget) {
    c4_RowValue wanted;
    c4_ByteBuf value;
    data.cell(r, key).read(value);
    wanted.cell(key).write(c4_ByteBuf(value.data(), value.size(), true));
    int start = 0;
    int count = organised.rowCount();
    if (organised.narrowSearch(wanted, start, count) < 0 || count != 1)
      continue;
    if (start < 0 || start >= organised.rowCount() ||
        wanted.cursor().compare(organised.row(start)) != 0)
      return false;
    (void)organised.find(wanted);
  }
  return true;
}

// Most views of one storage the organised walk pairs up.
constexpr int kOrganisedViews = 8;

// Hashed, blocked, ordered and indexed views over the storage's views,
// each map taken from the storage (damaged or not): every view is read,
// keys are looked up. False when a lookup gave a wrong row.
bool walkOrganised(const c4_ViewHandle& root, int cellBudget) {
  int budget = cellBudget;
  std::vector<c4_ViewHandle> views;
  for (int c = 0; c < root.propertyCount() && views.size() < kOrganisedViews;
       ++c) {
    const c4_Prop& prop = root.nthProperty(c);
    if (prop.typeCode() != 'V' || root.rowCount() < 1) continue;
    const c4_ViewHandle view = root.cell(0, prop).asView();
    if (view.rowCount() <= kDeriveRowLimit) views.push_back(view);
  }
  bool right = true;
  for (const c4_ViewHandle& data : views) {
    if (budget <= 0) break;
    budget -= data.rowCount() * 8;
    if (hasProperty(data, "_B", 'V')) {
      const c4_ViewHandle blocked = data.blocked();
      if (blocked.rowCount() <= kDeriveRowLimit)
        walkView(blocked, budget, false);
    }
    right = lookUpKeys(data, data.ordered(), budget) && right;
    c4_ViewHandle keys;
    if (data.propertyCount() > 0) keys.addProperty(data.nthProperty(0));
    for (const c4_ViewHandle& map : views) {
      if (map.sequence() == data.sequence() || budget <= 0) continue;
      if (hasProperty(map, "_H", 'I') && hasProperty(map, "_R", 'I'))
        right = lookUpKeys(data, data.hashed(map), budget) && right;
      if (map.propertyCount() == 1 && map.nthProperty(0).typeCode() == 'I')
        right =
            lookUpKeys(data, data.indexed(map, keys, true), budget) && right;
    }
  }
  return right;
}

void walk(const c4_ViewHandle& view, int cellBudget) {
  int budget = cellBudget;
  walkView(view, budget, true);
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
  bool rightMatches = true;
  strategy.sizeLimit = kRobustWriteLimit;
  {
    c4_StorageRoot db(&strategy, false, mode);
    walk(db, cellBudget);
    rightMatches = walkOrganised(db, cellBudget);
    saveAndReload(db, cellBudget);
    if (mode == c4_OpenMode::kReadWrite) db.commit();
  }
  bool inside = !strategy.readBeforeStart() && rightMatches;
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

namespace {

// Changes the first cell of every top-level view that has rows, so that a
// commit has something of its own to store.
void changeFirstCells(const c4_StorageRoot& db) {
  for (int c = 0; c < db.propertyCount(); ++c) {
    const c4_Prop& prop = db.nthProperty(c);
    if (prop.typeCode() != 'V') continue;
    c4_ViewHandle view = db.cell(0, prop).asView();
    if (view.rowCount() > 0 && view.propertyCount() > 0 &&
        view.nthProperty(0).typeCode() == 'I') {
      c4_CellRef cell = view.cell(0, view.nthProperty(0));
      cell.setInt(cell.asInt() + 1);
    }
  }
}

// One round of the aside walk with the main image opened in mode; the
// images are replaced by what the round left in them.
bool asideRound(std::vector<uint8_t>& image, std::vector<uint8_t>& logImage,
                c4_OpenMode mode, int cellBudget) {
  RobustMappedStrategy strategy(image);
  RobustMappedStrategy logStrategy(logImage);
  strategy.sizeLimit = kRobustWriteLimit;
  logStrategy.sizeLimit = kRobustWriteLimit;
  {
    c4_StorageRoot log(&logStrategy, false, c4_OpenMode::kReadWrite);
    c4_StorageRoot db(&strategy, false, mode);
    db.setAside(log);
    walk(db, cellBudget);
    changeFirstCells(db);
    db.commit();
    log.commit();
    db.rollback(false);
    walk(db, cellBudget);
    if (mode == c4_OpenMode::kReadWrite) db.commit(true);
  }
  const bool inside =
      !strategy.readBeforeStart() && !logStrategy.readBeforeStart();
  const std::vector<uint8_t> after = strategy.bytes();
  const bool kept = mode != c4_OpenMode::kReadOnly || after == image;
  image = after;
  logImage = logStrategy.bytes();
  return inside && kept;
}

}  // namespace

bool RobustAsideOpenAndWalk(const std::vector<uint8_t>& image,
                            const std::vector<uint8_t>& logImage,
                            int cellBudget) {
  std::vector<uint8_t> main = image;
  std::vector<uint8_t> log = logImage;
  bool ok = asideRound(main, log, c4_OpenMode::kReadOnly, cellBudget);
  ok = asideRound(main, log, c4_OpenMode::kReadWrite, cellBudget) && ok;
  // What the full commit left opens without the log.
  RobustMappedStrategy after(main);
  {
    c4_StorageRoot db(&after, false, c4_OpenMode::kReadOnly);
    walk(db, cellBudget);
  }
  return ok && !after.readBeforeStart();
}
