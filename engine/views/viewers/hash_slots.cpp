// c4_HashSlots: a hashed view's table in the rows of its map view.

#include "views/viewers/hash_slots.h"

#include <climits>

#include "core/cell_ref.h"
#include "core/column_append.h"
#include "core/handler.h"
#include "core/row_value.h"
#include "core/sequence.h"
#include "views/viewers/source_cells.h"

namespace {

// The probing polynomial of the table of size 2^(k + 2).
constexpr int32_t kPolynomials[] = {
    7,        11,        19,        37,        67,        131,
    285,      529,       1033,      2053,      4179,      8219,
    16427,    32771,     65581,     131081,    262183,    524327,
    1048585,  2097157,   4194307,   8388641,   16777243,  33554441,
    67108935, 134217767, 268435465, 536870917, 1073741907};

}  // namespace

c4_HashSlots::Probe::Probe(int32_t hash, int size)
    : mask_(static_cast<uint32_t>(size) - 1),
      polynomial_(static_cast<uint32_t>(polynomialFor(size))),
      left_(2 * static_cast<int64_t>(size) - 1) {
  const uint32_t h = static_cast<uint32_t>(hash);
  // The start is the complement of the hash within the mask; the step must be nonzero, so 0
  // becomes mask. Example: hash 0 in a table of 8 starts at slot 7 with incr 7.
  slot_ = ~h & mask_;
  incr_ = (h ^ (h >> 3)) & mask_;
  if (incr_ == 0) incr_ = mask_;
}

bool c4_HashSlots::Probe::next() {
  // left_ starts at 2N - 1, so a probe yields the first slot plus 2N - 1 more: 2N slots in all.
  if (left_ <= 0) return false;
  --left_;
  // Continuing hash 0, N = 8: slot (7 + 7) & 7 = 6, then incr 14 exceeds 7 and becomes 14 ^ 11 =
  // 5, so the next slot is (6 + 5) & 7 = 3.
  slot_ = (slot_ + incr_) & mask_;
  incr_ <<= 1;
  // The polynomial's top bit is N's, so the reduction brings incr below N.
  if (incr_ > mask_) incr_ ^= polynomial_;
  return true;
}

int c4_HashSlots::sizeFor(int64_t minUsed) {
  // size is 64-bit so doubling past 2^30 ends the loop instead of overflowing. Example: minUsed 4
  // gives 8, since the size must exceed it.
  for (int64_t size = kMinSize; size <= kMaxSize; size *= 2)
    if (size > minUsed) return static_cast<int>(size);
  return 0;
}

int32_t c4_HashSlots::polynomialFor(int size) {
  int k = 0;
  // Entry k belongs to size 4 * 2^k; any other value, including non-powers of two, finds no match.
  for (int64_t n = kMinSize; n <= kMaxSize; n *= 2, ++k)
    if (n == size) return kPolynomials[k];
  return 0;
}

c4_HashSlots::c4_HashSlots(const c4_ViewHandle& map)
    : map_(map), hashProp_("_H"), rowProp_("_R"), size_(0) {}

bool c4_HashSlots::isIntColumn(const c4_Prop& prop) const {
  const int column = map_.sequence()->findColumn(prop.propId());
  return column >= 0 && map_.nthProperty(column).typeCode() == 'I';
}

bool c4_HashSlots::check() {
  // size_ is cleared first so that a failed check leaves no table. A map with no rows gives N =
  // -1, which polynomialFor rejects.
  size_ = 0;
  const int size = map_.rowCount() - 1;
  const int32_t polynomial = polynomialFor(size);
  if (polynomial == 0 || !isIntColumn(hashProp_) || !isIntColumn(rowProp_))
    return false;
  if (read(size, hashProp_) != polynomial) return false;
  size_ = size;
  return true;
}

int32_t c4_HashSlots::read(int row, const c4_Prop& prop) const {
  // A row beyond the map reads as 0 instead of failing.
  if (!c4_SourceCells::hasRow(map_, row)) return 0;
  return c4_CellRef(map_.row(row), prop).asInt();
}

bool c4_HashSlots::write(int row, const c4_Prop& prop, int32_t value) {
  c4_ByteBuf bytes(&value, sizeof value);
  return c4_SourceCells::write(map_, row, prop, bytes);
}

c4_HashSlots::Slot c4_HashSlots::slot(int i) const {
  // Reading as in use keeps a probe going past a missing row, and the row it names never passes
  // the key comparison.
  if (!c4_SourceCells::hasRow(map_, i)) return Slot{0, INT32_MAX};
  return Slot{read(i, hashProp_), read(i, rowProp_)};
}

bool c4_HashSlots::setSlot(int i, const Slot& slot) {
  // If the hash write fails, the row is left unwritten, and false is returned.
  return write(i, hashProp_, slot.hash) && write(i, rowProp_, slot.row);
}

int32_t c4_HashSlots::freedCount() const { return read(size_, rowProp_); }

void c4_HashSlots::setFreedCount(int32_t count) {
  write(size_, rowProp_, count);
}

bool c4_HashSlots::reset(int size) {
  // The size is cleared so that any failure below leaves no table.
  size_ = 0;
  const int32_t polynomial = polynomialFor(size);
  if (polynomial == 0) return false;
  c4_RowValue neverUsed;
  neverUsed.cell(hashProp_).setInt(0);
  neverUsed.cell(rowProp_).setInt(-1);
  // Every row, including row N, starts as a never-used slot; row N is then overwritten with the
  // polynomial and a freed count of 0.
  if (!map_.setRowCount(0) || !map_.insertAt(0, neverUsed, size + 1))
    return false;
  if (!write(size, hashProp_, polynomial) || !write(size, rowProp_, 0))
    return false;
  // check() confirms that the map's columns took 32-bit integers.
  return check() && size_ == size;
}

bool c4_HashSlots::load(const std::vector<Slot>& table) {
  const int size = static_cast<int>(table.size());
  const int32_t polynomial = polynomialFor(size);
  if (polynomial == 0) return false;
  // The column path is tried first; if it does not take, the cell-by-cell path starts again from
  // an empty table.
  if (loadColumns(table, polynomial)) return check() && size_ == size;
  if (!reset(size)) return false;
  for (int i = 0; i < size; ++i) {
    const Slot& slot = table[static_cast<size_t>(i)];
    // Never-used slots are already so after reset(), so only the other slots are written.
    if (!slot.neverUsed() && !setSlot(i, slot)) return false;
  }
  return true;
}

bool c4_HashSlots::loadColumns(const std::vector<Slot>& table,
                               int32_t polynomial) {
  c4_Sequence& seq = *map_.sequence();
  if (!c4_ColumnAppend::fits(seq)) return false;
  const int hashColumn = seq.ensureColumn(hashProp_);
  const int rowColumn = seq.ensureColumn(rowProp_);
  // ensureColumn may find existing columns of another type, so both are rechecked before the old
  // rows are dropped.
  if (hashColumn < 0 || rowColumn < 0 || !isIntColumn(hashProp_) ||
      !isIntColumn(rowProp_) || !map_.setRowCount(0))
    return false;
  // The slots, then row N: the polynomial and no freed slots.
  std::vector<int32_t> hashes, rows;
  hashes.reserve(table.size() + 1);
  rows.reserve(table.size() + 1);
  for (const Slot& slot : table) {
    hashes.push_back(slot.hash);
    rows.push_back(slot.row);
  }
  hashes.push_back(polynomial);
  rows.push_back(0);
  // N + 1 rows: the slots followed by row N.
  c4_ColumnAppend append(seq, static_cast<int>(hashes.size()));
  append.insertFixed(hashColumn, hashes.data(), sizeof(int32_t));
  append.insertFixed(rowColumn, rows.data(), sizeof(int32_t));
  append.finish();
  return true;
}

void c4_HashSlots::clear() {
  size_ = 0;
  map_.setRowCount(0);
}

void c4_HashSlots::shiftRows(int from, int delta) {
  for (int i = 0; i < size_; ++i) {
    const int32_t row = read(i, rowProp_);
    // Negative rows (never-used or freed slots) are never shifted.
    if (row < 0 || row < from) continue;
    // The sum is taken in 64 bits; a result outside 0 .. INT32_MAX leaves the slot as it was. For
    // example, INT32_MAX shifted by +1 stays INT32_MAX.
    const int64_t moved = static_cast<int64_t>(row) + delta;
    if (moved >= 0 && moved <= INT32_MAX)
      write(i, rowProp_, static_cast<int32_t>(moved));
  }
}
