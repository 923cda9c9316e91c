// c4_IndexedViewer: a view with a map of its row numbers in key order.

#include "views/viewers/indexed_viewer.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "core/cell_ref.h"
#include "core/row_value.h"
#include "views/viewers/source_cells.h"

namespace {

const char kIndexName[] = "index";

// The map that can hold row numbers in its first property: map itself, or
// a new one in memory.
c4_ViewHandle usableMap(c4_ViewHandle map) {
  // A map with no properties is given the integer property here, and it goes into the caller's
  // view, so that view ends up holding the numbers, as the test reads them back under "index".
  if (map.propertyCount() == 0) map.addProperty(c4_IntProp(kIndexName));
  // The count is checked again in case no property was added. A first property of any other type
  // gets a fresh in-memory map with an integer property, and the given view is not touched.
  if (map.propertyCount() > 0 && map.nthProperty(0).typeCode() == 'I')
    return map;
  return c4_ViewHandle(c4_IntProp(kIndexName));
}

std::vector<c4_Prop> propsOf(const c4_ViewHandle& list) {
  std::vector<c4_Prop> props;
  for (int i = 0; i < list.propertyCount(); ++i)
    props.push_back(list.nthProperty(i));
  return props;
}

}  // namespace

// Members are set up in declaration order, so map_ is settled before indexProp_ reads its first
// property, and keys_ takes only the listed properties.
c4_IndexedViewer::c4_IndexedViewer(const c4_ViewHandle& base,
                                   const c4_ViewHandle& map,
                                   const c4_ViewHandle& props, bool unique)
    : c4_LayoutViewer(base.clone()),
      base_(base),
      map_(usableMap(map)),
      indexProp_(map_.nthProperty(0)),
      keys_(base, propsOf(props)),
      unique_(unique) {
  // A map that is in step and valid is kept as it is, which is what lets a stored map be reused.
  // When the row counts differ, the validity walk is skipped.
  if (!mapInStep() || !mapIsValid()) rebuildMap();
}

// --- The map ---

int c4_IndexedViewer::entry(int m) const {
  // A bisection that finds no later entry gives m equal to the row count, which reads as -1 here.
  // hasRow then rejects that -1.
  if (m < 0 || m >= map_.rowCount()) return -1;
  return c4_CellRef(map_.row(m), indexProp_).asInt();
}

void c4_IndexedViewer::setEntry(int m, int row) {
  c4_CellRef(map_.row(m), indexProp_).setInt(row);
}

// Entries are ordered by key, then by row number. With row -1, equal keys count as after; with
// INT_MAX, as before. Example: map rows 1,0,2 with keys 10,20,20: key 20 with -1 gives position 1,
// and with INT_MAX gives 3.
bool c4_IndexedViewer::entryBefore(int m, const c4_RowCursor& key, int row) {
  const int listed = entry(m);
  const int d = keys_.compare(listed, key);
  return d < 0 || (d == 0 && listed < row);
}

// Each call costs about log2 of the map's row count in key comparisons, which the logarithmic test
// bounds.
int c4_IndexedViewer::mapPosition(const c4_RowCursor& key, int row) {
  return c4_KeyOrder::bisect(map_.rowCount(),
                             [&](int m) { return entryBefore(m, key, row); });
}

int c4_IndexedViewer::findRow(const c4_RowCursor& key) {
  // Row -1 lands on the first entry holding key. That entry is checked again because it may hold a
  // greater key or lie past the end.
  const int row = entry(mapPosition(key, -1));
  if (!c4_SourceCells::hasRow(base_, row) || keys_.compare(row, key) != 0)
    return -1;
  return row;
}

bool c4_IndexedViewer::mapIsValid() {
  const int rows = base_.rowCount();
  // listed marks each row seen, so a repeated number fails. The constructor calls this only when
  // the row counts match, so no repeats means every row is listed.
  std::vector<bool> listed(static_cast<size_t>(rows));
  for (int m = 0; m < map_.rowCount(); ++m) {
    const int row = entry(m);
    if (row < 0 || row >= rows || listed[static_cast<size_t>(row)])
      return false;
    listed[static_cast<size_t>(row)] = true;
    // The previous entry must come strictly before this row's key and number, so equal keys must
    // rise by row number.
    if (m > 0 && !entryBefore(m - 1, base_.row(row), row)) return false;
  }
  return true;
}

void c4_IndexedViewer::rebuildMap() {
  std::vector<int> order(static_cast<size_t>(base_.rowCount()));
  std::iota(order.begin(), order.end(), 0);
  // Stable: rows with equal keys stay in row order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return keys_.compare(a, base_.row(b)) < 0;
  });
  const int rows = static_cast<int>(order.size());
  // A map that refuses the new length is swapped for an in-memory one, and the caller's map no
  // longer follows the base.
  if (!map_.setRowCount(rows) || map_.rowCount() != rows) {
    // The map takes no rows: one of the viewer's own instead.
    map_ = c4_ViewHandle(indexProp_);
    map_.setRowCount(rows);
  }
  for (int m = 0; m < rows; ++m) setEntry(m, order[static_cast<size_t>(m)]);
}

void c4_IndexedViewer::ensureMap() {
  if (!mapInStep()) rebuildMap();
}

void c4_IndexedViewer::renumberForInsert(int row) {
  for (int m = 0; m < map_.rowCount(); ++m) {
    const int listed = entry(m);
    // Callers run this after the base insert but before the new row's entry joins the map, so the
    // new entry is never raised.
    if (listed >= row) setEntry(m, listed + 1);
  }
}

// Example: pos 1, count 2 on map 1,3,4,2,0. Entries 1 and 2 are dropped, 3 becomes 1 and 4 becomes
// 2, and 0 stays, giving 1,2,0.
void c4_IndexedViewer::renumberForRemoval(int pos, int count) {
  std::vector<int> kept;
  for (int m = 0; m < map_.rowCount(); ++m) {
    const int listed = entry(m);
    if (listed >= pos && listed - pos < count) continue;
    kept.push_back(listed >= pos ? listed - count : listed);
  }
  const int rows = static_cast<int>(kept.size());
  // Survivors keep their order, so the first positions are rewritten (only where they differ) and
  // the tail is cut off.
  for (int m = 0; m < rows; ++m) {
    if (entry(m) != kept[static_cast<size_t>(m)])
      setEntry(m, kept[static_cast<size_t>(m)]);
  }
  map_.setRowCount(rows);
}

// --- Lookups and cells ---

int c4_IndexedViewer::findKey(const c4_RowCursor& key, int& count) {
  // -1 means no narrowing, when key lacks a key property or the map is out of step. If no row
  // holds the key, the result is 0 with count 0.
  if (!keys_.coveredBy(key) || !mapInStep()) return -1;
  count = 0;
  const int m = mapPosition(key, -1);
  const int row = entry(m);
  if (!c4_SourceCells::hasRow(base_, row) || keys_.compare(row, key) != 0)
    return 0;
  // Rows sharing the key need not be neighbours in the base.
  const int next = entry(m + 1);
  // A second entry with the same key means several rows share it. -1 leaves these rows to the
  // caller's scan.
  if (c4_SourceCells::hasRow(base_, next) && keys_.compare(next, key) == 0)
    return -1;
  count = 1;
  return row;
}

bool c4_IndexedViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  return readFrom(base_, row, column, bytes);
}

bool c4_IndexedViewer::writeItem(int row, int column, const c4_ByteBuf& bytes) {
  const c4_Prop* prop = columnProp(column);
  // Non-key columns, and columns with no property, write straight through, because the map does
  // not depend on them.
  if (prop == nullptr || !keys_.isKey(prop->propId()))
    return writeTo(base_, row, column, bytes);
  c4_ByteBuf current;
  // An unreadable cell fails before the map is touched. Identical bytes skip the rekey.
  if (!c4_SourceCells::read(base_, row, prop->propId(), current)) return false;
  if (current == bytes) return true;
  return rekey(row, [&] { return writeTo(base_, row, column, bytes); });
}

bool c4_IndexedViewer::writeRow(int row, const c4_RowCursor& values) {
  if (!c4_SourceCells::hasRow(base_, row)) return false;
  const auto write = [&] { return writeRowTo(base_, row, values); };
  // Only a row whose key bytes change pays for a move in the map.
  return keys_.sameBytes(row, values) ? write() : rekey(row, write);
}

template <typename Write>
bool c4_IndexedViewer::rekey(int row, Write write) {
  // The map must be in step, or mapPosition would bisect stale entries.
  ensureMap();
  int m = mapPosition(base_.row(row), row);
  if (entry(m) != row) {
    // Not where the order puts it: the map was changed from outside.
    m = 0;
    while (m < map_.rowCount() && entry(m) != row) ++m;
  }
  const bool listed = m < map_.rowCount();
  // The entry leaves before the write so the map stays ordered while the key changes. It also
  // keeps makeKeyUnique's findRow from returning the row itself.
  if (listed) map_.removeAt(m, 1);
  const bool written = write();
  row = makeKeyUnique(row);
  if (listed) {
    map_.insertAt(mapPosition(base_.row(row), row),
                  c4_RowValue::of(indexProp_, row));
  } else {
    // A row that was never listed means the map was spoiled, so it is built again from the base.
    rebuildMap();
  }
  return written;
}

int c4_IndexedViewer::makeKeyUnique(int row) {
  if (!unique_) return row;
  const int other = findRow(base_.row(row));
  if (other < 0 || other == row) return row;
  base_.removeAt(other, 1);
  renumberForRemoval(other, 1);
  // A removed row below shifts the written row down. Example: the row at 3 takes key 50, which is
  // held by row 0; row 0 goes and the row becomes 2.
  return other < row ? row - 1 : row;
}

// --- Inserting and removing ---

bool c4_IndexedViewer::addRows(int, const c4_RowCursor& row, int count) {
  // pos is ignored, and any positive count adds exactly one row.
  if (count < 0) return false;
  if (count == 0) return true;
  ensureMap();
  // A copy first: the row may be one of this view's.
  const c4_RowValue copy = c4_SourceCells::rowFor(base_, row);
  if (unique_) {
    const int holder = findRow(copy);
    // The key is unchanged, so writing through the base leaves the map correct.
    if (holder >= 0) return base_.setAtGrow(holder, copy);
  }
  // INT_MAX passes every equal key. Example: keys 50,10,30,20 and key 25: the map order is rows
  // 1,3,2,0, position 2 lists row 2 (key 30), and the row is inserted at 2.
  const int next = entry(mapPosition(copy, INT_MAX));
  const int at = c4_SourceCells::hasRow(base_, next) ? next : base_.rowCount();
  if (!base_.insertAt(at, copy, 1)) return false;
  renumberForInsert(at);
  // The number is placed among equal keys by row number, matching entryBefore.
  map_.insertAt(mapPosition(copy, at), c4_RowValue::of(indexProp_, at));
  return true;
}

bool c4_IndexedViewer::dropRows(int pos, int count) {
  // Writing the bound as rowCount - pos avoids overflowing pos + count.
  if (pos < 0 || count < 0 || count > base_.rowCount() - pos) return false;
  if (count == 0) return true;
  ensureMap();
  const int rows = base_.rowCount();
  base_.removeAt(pos, count);
  // A base that refuses (a read-only view) keeps its rows and the map.
  if (base_.rowCount() != rows - count) return false;
  renumberForRemoval(pos, count);
  return true;
}
