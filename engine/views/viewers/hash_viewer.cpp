// c4_HashViewer: a view with unique keys found through a hash table.

#include "views/viewers/hash_viewer.h"

#include <algorithm>

#include "core/cell_ref.h"
#include "core/handler.h"
#include "core/row_value.h"
#include "core/sequence.h"
#include "core/value_types.h"
#include "views/viewers/key_hash.h"
#include "views/viewers/source_cells.h"

namespace {

// How many rows fillTable probes at once.
constexpr int kLanes = 16;

}  // namespace

c4_HashViewer::c4_HashViewer(const c4_ViewHandle& base, int numKeys,
                             const c4_ViewHandle& map)
    : c4_LayoutViewer(base.clone()),
      base_(base),
      slots_(map),
      mapIsOwn_(map.sequence() != base.sequence()) {
  const int keys = std::min(std::max(numKeys, 1), base.propertyCount());
  for (int i = 0; i < keys; ++i) keys_.push_back(base.nthProperty(i));
  if (!tableFits()) rebuildTable(base_.rowCount());
}

// Lookups

int c4_HashViewer::findKey(const c4_RowCursor& key, int& count) {
  c4_Sequence* seq = key.sequence;
  if (seq == nullptr || !haveTable()) return -1;
  for (const c4_Prop& prop : keys_)
    if (seq->findColumn(prop.propId()) < 0) return -1;
  // The key's hash is taken over its own leading columns, so keys listed
  // in another order than the data's match nothing.
  count = 0;
  for (int i = 0; i < keyCount(); ++i)
    if (seq->handlerAt(i)->propId() != keys_[i].propId()) return 0;
  const Match match = lookSlot(keyOf(key));
  if (!match.found) return 0;
  count = 1;
  return match.row;
}

template <typename Visit>
void c4_HashViewer::eachKeyValue(const c4_RowCursor& row, Visit visit) const {
  c4_ByteBuf cleared;
  for (int i = 0; i < keyCount(); ++i) {
    char type = keys_[i].typeCode();
    int at = 0;
    c4_Handler* column =
        row.sequence != nullptr
            ? row.sequence->cellHandler(row.index, keys_[i].propId(), at)
            : nullptr;
    const void* data = nullptr;
    int size = 0;
    if (column != nullptr) {
      data = column->getItem(at, size);
      type = column->property().typeCode();
    } else {
      c4_ValueTypes::clearedValue(type, cleared);
      data = cleared.data();
      size = cleared.size();
    }
    visit(i, type, static_cast<const uint8_t*>(data), size);
  }
}

c4_HashViewer::Key c4_HashViewer::keyOf(const c4_RowCursor& row) const {
  Key key;
  c4_KeyHash hash;
  eachKeyValue(row, [&](int i, char type, const uint8_t* data, int size) {
    key.values.emplace_back(data, size, true);
    key.types.push_back(type);
    hash.add(i, type, data, size);
  });
  key.hash = hash.value();
  return key;
}

std::vector<int32_t> c4_HashViewer::dataHashes() const {
  const int rows = base_.rowCount();
  std::vector<int32_t> hashes(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    c4_KeyHash hash;
    eachKeyValue(c4_RowCursor(base_.sequence(), row),
                 [&](int i, char type, const uint8_t* data, int size) {
                   hash.add(i, type, data, size);
                 });
    hashes[static_cast<size_t>(row)] = hash.value();
  }
  return hashes;
}

bool c4_HashViewer::keySame(int row, const Key& key) {
  ++stats_.keyCompares;
  if (!c4_SourceCells::hasRow(base_, row)) return false;
  c4_ByteBuf cell;
  for (int i = 0; i < keyCount(); ++i) {
    if (!c4_SourceCells::read(base_, row, keys_[i].propId(), cell))
      c4_ValueTypes::clearedValue(keys_[i].typeCode(), cell);
    if (c4_ValueTypes::compareValues(key.types[i], key.values[i], cell) != 0)
      return false;
  }
  return true;
}

c4_HashViewer::Match c4_HashViewer::lookSlot(const Key& key) {
  Match match;
  if (slots_.size() == 0) return match;
  c4_HashSlots::Probe probe(key.hash, slots_.size());
  int firstFreed = -1;
  do {
    ++stats_.probes;
    const int i = probe.slot();
    const c4_HashSlots::Slot slot = slots_.slot(i);
    if (slot.neverUsed()) {
      match.slot = firstFreed >= 0 ? firstFreed : i;
      return match;
    }
    if (slot.inUse() && slot.hash == key.hash && keySame(slot.row, key)) {
      match.slot = i;
      match.found = true;
      match.row = slot.row;
      return match;
    }
    if (slot.freed() && firstFreed < 0) firstFreed = i;
  } while (probe.next());
  // Every reachable slot seen without finding the key.
  match.slot = firstFreed;
  return match;
}

// The table

bool c4_HashViewer::insertSlot(int row) {
  const Key key = keyOf(base_.row(row));
  const Match match = lookSlot(key);
  if (match.slot < 0) return false;
  if (slots_.slot(match.slot).freed())
    slots_.setFreedCount(std::max(freedSlots() - 1, 0));
  return slots_.setSlot(match.slot, c4_HashSlots::Slot{key.hash, row});
}

bool c4_HashViewer::enterRow(int row) {
  return insertSlot(row) ||
         rebuildTable(2 * static_cast<int64_t>(base_.rowCount()));
}

void c4_HashViewer::removeSlot(int row) {
  const Match match = lookSlot(keyOf(base_.row(row)));
  // Another row with an equal key (the data changed directly) keeps its
  // slot.
  if (!match.found || match.row != row) return;
  slots_.setSlot(match.slot, c4_HashSlots::Slot{-1, -1});
  slots_.setFreedCount(std::min(freedSlots() + 1, slots_.size()));
}

bool c4_HashViewer::rebuildTable(int64_t minUsed) {
  if (!mapIsOwn_) return false;
  ++stats_.rebuilds;
  // A probe sees most but not all slots, so a nearly full table may have
  // no slot for some row: such a table is built again twice as large.
  int size = c4_HashSlots::sizeFor(minUsed);
  while (size != 0) {
    std::vector<c4_HashSlots::Slot> table;
    if (fillTable(size, table)) {
      if (slots_.load(table)) return true;
      break;
    }
    size = size < c4_HashSlots::kMaxSize ? size * 2 : 0;
  }
  // No table rather than one that misses rows: lookups then scan.
  slots_.clear();
  return false;
}

bool c4_HashViewer::fillTable(int size,
                              std::vector<c4_HashSlots::Slot>& table) {
  using Slot = c4_HashSlots::Slot;
  table.assign(static_cast<size_t>(size), Slot{0, -1});
  const std::vector<int32_t> hashes = dataHashes();
  const int rows = static_cast<int>(hashes.size());
  // The slots of a large table lie far apart in memory, so several rows
  // probe at once, taking turns: each turn looks at one row's slot, which
  // was fetched a turn earlier, and fetches the row's next slot while the
  // other rows are looked at.
  struct Lane {
    int row;
    c4_HashSlots::Probe probe;
  };
  const auto fetch = [&table](const Lane& lane) {
    __builtin_prefetch(&table[static_cast<size_t>(lane.probe.slot())], 1);
  };
  int next = 0;
  const auto laneForNext = [&]() {
    const Lane lane{
        next, c4_HashSlots::Probe(hashes[static_cast<size_t>(next)], size)};
    fetch(lane);
    ++next;
    return lane;
  };
  std::vector<Lane> lanes;
  while (next < rows && next < kLanes) lanes.push_back(laneForNext());
  while (!lanes.empty()) {
    for (size_t l = 0; l < lanes.size();) {
      Lane& lane = lanes[l];
      ++stats_.probes;
      const int32_t hash = hashes[static_cast<size_t>(lane.row)];
      Slot& slot = table[static_cast<size_t>(lane.probe.slot())];
      if (slot.neverUsed()) {
        slot = Slot{hash, lane.row};
      } else if (slot.hash == hash &&
                 keySame(slot.row, keyOf(base_.row(lane.row)))) {
        // Rows with one key (the data was changed directly): the later
        // row keeps the slot, as inserting them in order would leave it.
        slot.row = std::max(slot.row, lane.row);
      } else {
        if (!lane.probe.next()) return false;
        fetch(lane);
        ++l;
        continue;
      }
      // The row has its slot: the lane takes the next row.
      if (next < rows) {
        lane = laneForNext();
        ++l;
      } else {
        lane = lanes.back();
        lanes.pop_back();
      }
    }
  }
  return true;
}

bool c4_HashViewer::haveTable() { return mapIsOwn_ && slots_.check(); }

bool c4_HashViewer::ensureTable() {
  return haveTable() || rebuildTable(base_.rowCount());
}

bool c4_HashViewer::tableFits() {
  if (!haveTable()) return false;
  const int64_t rows = base_.rowCount();
  const int64_t size = slots_.size();
  const int64_t freed = slots_.freedCount();
  // A table kept up by this view always has a slot that was never used,
  // and is never more than a few times larger than its rows need.
  return freed >= 0 && rows + freed < size && size <= 8 * (rows + 1);
}

int c4_HashViewer::freedSlots() {
  return std::clamp<int32_t>(slots_.freedCount(), 0, slots_.size());
}

bool c4_HashViewer::needsGrowth(int rows) {
  return 3 * (static_cast<int64_t>(rows) + freedSlots()) >=
         2 * static_cast<int64_t>(slots_.size());
}

// Cells and rows

bool c4_HashViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  ++stats_.cellReads;
  return readFrom(base_, row, column, bytes);
}

bool c4_HashViewer::writeItem(int row, int column, const c4_ByteBuf& bytes) {
  if (!c4_SourceCells::hasRow(base_, row) || columnProp(column) == nullptr)
    return false;
  if (column >= keyCount()) return writeTo(base_, row, column, bytes);
  c4_ByteBuf current;
  if (readFrom(base_, row, column, current) && current == bytes) return true;
  if (!ensureTable()) return false;
  removeSlot(row);
  if (!writeTo(base_, row, column, bytes)) {
    enterRow(row);
    return false;
  }
  return reenterWithNewKey(row);
}

bool c4_HashViewer::reenterWithNewKey(int row) {
  const Match other = lookSlot(keyOf(base_.row(row)));
  if (other.found && other.row != row && dropRows(other.row, 1) &&
      other.row < row)
    --row;
  return enterRow(row);
}

bool c4_HashViewer::sameKeyBytes(int row, const c4_RowCursor& values) {
  for (int column = 0; column < keyCount(); ++column) {
    c4_ByteBuf current, next;
    readFrom(base_, row, column, current);
    c4_CellRef(values, *columnProp(column)).read(next);
    if (!(current == next)) return false;
  }
  return true;
}

bool c4_HashViewer::writeRow(int row, const c4_RowCursor& values) {
  if (!c4_SourceCells::hasRow(base_, row)) return false;
  if (sameKeyBytes(row, values)) return writeRowTo(base_, row, values);
  if (!ensureTable()) return false;
  removeSlot(row);
  const bool written = writeRowTo(base_, row, values);
  return reenterWithNewKey(row) && written;
}

bool c4_HashViewer::addRows(int pos, const c4_RowCursor& row, int count) {
  const int rows = base_.rowCount();
  if (pos < 0 || pos > rows || count < 0) return false;
  if (count == 0) return true;
  if (!ensureTable()) return false;
  // A copy: the row may be one of this view's, which the change moves.
  const c4_RowValue copy = c4_SourceCells::rowFor(base_, row, keyCount());
  const Match same = lookSlot(keyOf(copy));
  if (same.found) {
    // Out and in again: an equal key may still differ in its bytes.
    removeSlot(same.row);
    const bool replaced = base_.setAtGrow(same.row, copy);
    return enterRow(same.row) && replaced;
  }
  // A table that would have to grow past its largest size refuses the
  // row before anything changes.
  const int64_t grown = 2 * (static_cast<int64_t>(rows) + 1);
  if (needsGrowth(rows + 1) && c4_HashSlots::sizeFor(grown) == 0) return false;
  if (!base_.insertAt(pos, copy, 1)) return false;
  if (pos < rows) slots_.shiftRows(pos, 1);
  if (!enterRow(pos)) return false;
  return !needsGrowth(rows + 1) || rebuildTable(grown);
}

bool c4_HashViewer::dropRows(int pos, int count) {
  if (pos < 0 || count < 0 || count > base_.rowCount() - pos) return false;
  if (count == 0) return true;
  if (!ensureTable()) return false;
  for (int k = 0; k < count; ++k) {
    const int rows = base_.rowCount();
    if (pos >= rows) return false;
    if (3 * static_cast<int64_t>(rows) < slots_.size() && !rebuildTable(rows))
      return false;
    removeSlot(pos);
    base_.removeAt(pos, 1);
    if (base_.rowCount() != rows - 1) {
      // The data view refused (a read-only view): the row stays listed.
      enterRow(pos);
      return false;
    }
    if (pos + 1 < rows) slots_.shiftRows(pos + 1, -1);
  }
  return true;
}
