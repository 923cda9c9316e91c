// c4_FilterSeq: the range test and keeping the row map current.

#include "views/filter_seq.h"

#include <algorithm>
#include <utility>

#include "core/cell_ref.h"
#include "core/change_note.h"
#include "core/handler.h"
#include "core/value_types.h"
#include "views/row_numbering.h"

// Shows each source row under its own number, so the map starts as 0, 1, 2, ... n-1 and keeps the
// strictly increasing order that positionInMap's binary search depends on.
c4_FilterSeq::c4_FilterSeq(c4_Sequence& source) : c4_DerivedSeq(source) {
  const int n = source.rowCount();
  rowMap_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) rowMap_[static_cast<size_t>(i)] = i;
}

c4_FilterSeq::c4_FilterSeq(c4_Sequence& source, const c4_RowCursor& low,
                           const c4_RowCursor& high)
    : c4_DerivedSeq(source), lowRow_(low), highRow_(high) {
  // The Bound values are read from lowRow_ and highRow_, the copies held as members, so they stay
  // valid as long as the filter does and do not depend on the caller's cursors.
  addBounds(lowRow_, low_, kTestLow);
  addBounds(highRow_, high_, kTestHigh);
  // The column scan is tried first. Only when it declines, leaving rowMap_ untouched, is each row
  // judged by matchesRow. Both paths push source rows in ascending order.
  if (scanColumns(source)) return;
  const int n = source.rowCount();
  for (int i = 0; i < n; ++i)
    if (matchesRow(source, i)) rowMap_.push_back(i);
}

c4_FilterSeq::~c4_FilterSeq() = default;

void c4_FilterSeq::addBounds(const c4_RowValue& row, std::vector<Bound>& bounds,
                             Flags flag) {
  c4_Sequence* seq = row.cursor().sequence;
  for (int c = 0; c < seq->handlerCount(); ++c) {
    Bound bound{seq->handlerAt(c)->property(), c4_ByteBuf()};
    // Properties with a negative id are skipped. They get no Bound and no flag, so they are never
    // tested.
    if (bound.prop.propId() < 0) continue;
    c4_CellRef(row.cursor(), bound.prop).read(bound.value);
    const size_t id = static_cast<size_t>(bound.prop.propId());
    // The flag vector grows to fit the largest id seen. For example, id 5 with three entries
    // resizes it to six, and the new entries start at 0 (untested).
    if (propFlags_.size() <= id) propFlags_.resize(id + 1, 0);
    propFlags_[id] |= flag;
    bounds.push_back(bound);
  }
}

// --- The test ---

namespace {

// The ordering of bound against the row's value for bound's property;
// a property seq lacks counts as its default.
int compareBound(const c4_Prop& prop, const c4_ByteBuf& bound, c4_Sequence& seq,
                 int index) {
  const char type = prop.typeCode();
  int row = 0;
  // Gives the handler of seq that holds prop for this row, with row set to the index within that
  // handler; a null handler means seq lacks the property.
  c4_Handler* h = seq.cellHandler(index, prop.propId(), row);
  c4_ByteBuf value;
  if (h == nullptr) {
    c4_ValueTypes::clearedValue(type, value);
  } else if (h->property().typeCode() == type) {
    // With matching types the item is compared in place against the bound. compareItem orders row
    // against bound, so it is negated to give the bound-against-row order that the other branches
    // return.
    return -c4_ValueTypes::compareItem(*h, row, bound);
  } else {
    h->fetchValue(row, value, true);
  }
  return c4_ValueTypes::compareRaw(type, bound.data(), bound.size(),
                                   value.data(), value.size());
}

}  // namespace

bool c4_FilterSeq::scanColumns(c4_Sequence& source) {
  // Each bound's handler, and the sign of a failing comparison of the
  // bound against a row's value.
  struct Test {
    c4_Handler* handler;
    const Bound* bound;
    int fails;
  };
  std::vector<Test> tests;
  // Stops at the first bound whose column cannot be read directly. A source column of another type
  // or other row numbering falls back to matchesRow, which converts per row.
  const auto resolve = [&](const std::vector<Bound>& bounds, int fails) {
    for (const Bound& b : bounds) {
      const int column = source.findColumn(b.prop.propId());
      if (column < 0) return false;
      c4_Handler* h = source.handlerAt(column);
      if (h->property().typeCode() != b.prop.typeCode() ||
          !numbersRowsAs(&source, source.handlerOwner(column)))
        return false;
      tests.push_back({h, &b, fails});
    }
    return true;
  };
  // Low bounds fail when the bound orders after the row (sign 1), high bounds when it orders
  // before (sign -1), matching matchesRow.
  if (!resolve(low_, 1) || !resolve(high_, -1)) return false;
  std::vector<int32_t> rows(static_cast<size_t>(source.rowCount()));
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int32_t>(i);
  // One bound at a time over the rows that passed the ones before.
  for (const Test& t : tests) {
    const char type = t.bound->prop.typeCode();
    const void* bound = t.bound->value.data();
    const int boundSize = t.bound->value.size();
    size_t kept = 0;
    for (const int32_t row : rows) {
      int size = 0;
      const void* own = t.handler->getItem(row, size);
      // Ordered as compareBound orders them: a NaN on either side orders
      // after, so the row's value is compared against the bound.
      const int d =
          -c4_ValueTypes::compareRaw(type, own, size, bound, boundSize);
      // Rows are kept when equal or when the sign differs from the failing one. For example, a low
      // bound of 5 against a row value of 3 gives d > 0 with fails 1, so the row is dropped. The
      // rows are compacted in place, so they stay in ascending order.
      if (d == 0 || (d > 0) != (t.fails > 0)) rows[kept++] = row;
    }
    rows.resize(kept);
  }
  rowMap_ = std::move(rows);
  return true;
}

bool c4_FilterSeq::matchesRow(c4_Sequence& seq, int index) {
  for (const Bound& b : low_)
    if (compareBound(b.prop, b.value, seq, index) > 0) return false;
  for (const Bound& b : high_)
    if (compareBound(b.prop, b.value, seq, index) < 0) return false;
  return true;
}

bool c4_FilterSeq::testsProperty(int propId) const {
  const size_t id = static_cast<size_t>(propId);
  // Negative ids and ids beyond the vector count as untested.
  return propId >= 0 && id < propFlags_.size() && propFlags_[id] != 0;
}

// --- Positions ---

int c4_FilterSeq::positionInMap(int sourceIndex) const {
  // Needs rowMap_ sorted. For example, with {2, 5, 9}, sourceIndex 5 gives 1 and sourceIndex 6
  // gives 2.
  return static_cast<int>(
      std::lower_bound(rowMap_.begin(), rowMap_.end(), sourceIndex) -
      rowMap_.begin());
}

int c4_FilterSeq::shownAt(int sourceIndex) const {
  const int i = positionInMap(sourceIndex);
  // Finds the entry equal to sourceIndex. With {2, 5, 9}, sourceIndex 6 lands on the 9 at position
  // 2 and gives -1.
  const bool shown = i < static_cast<int>(rowMap_.size()) &&
                     rowMap_[static_cast<size_t>(i)] == sourceIndex;
  return shown ? i : -1;
}

int c4_FilterSeq::movedRow(int row, int from, int to) {
  // For example, from 2 to 5 moves row 2 to 4 and shifts rows 3 and 4 down to 2 and 3. From 5 to 2
  // moves row 5 to 2 and shifts rows 2 to 4 up to 3 to 5.
  const int dest = from < to ? to - 1 : to;
  if (row == from) return dest;
  if (from < to && row > from && row <= dest) return row - 1;
  if (from > to && row >= to && row < from) return row + 1;
  return row;
}

// A map entry can outlive its source row only when the source changes
// without telling (a sorted view passes no notes on): such rows read as
// absent rather than out of bounds.
int c4_FilterSeq::sourceRow(int index) {
  if (index < 0 || index >= static_cast<int>(rowMap_.size())) return -1;
  const int row = rowMap_[static_cast<size_t>(index)];
  return row < source().rowCount() ? row : -1;
}

// --- c4_Sequence ---

int c4_FilterSeq::compareRow(int index, const c4_RowCursor& cursor) {
  const int row = sourceRow(index);
  // An absent row compares as equal rather than reaching the source with a bad index.
  return row < 0 ? 0 : source().compareRow(row, cursor);
}

int c4_FilterSeq::rowCount() { return static_cast<int>(rowMap_.size()); }

bool c4_FilterSeq::insertRowsAt(int, const c4_RowCursor&, int) { return false; }

void c4_FilterSeq::eraseRows(int, int) {}

void c4_FilterSeq::moveRow(int, int) {}

bool c4_FilterSeq::writeCell(int, const c4_Prop&, const c4_ByteBuf&) {
  return false;
}

bool c4_FilterSeq::setRowFrom(int, const c4_RowCursor&) { return false; }

// --- Following the source ---

c4_RowCursor c4_FilterSeq::rowAfterCellChange(const c4_ChangeNote& note) {
  // Replacing noteRow_ frees the row made for the previous note.
  noteRow_ =
      std::make_unique<c4_RowValue>(c4_RowCursor(&source(), note.index()));
  c4_Sequence* seq = noteRow_->cursor().sequence;
  const int column = source().findColumn(note.propId());
  if (column >= 0) {
    const c4_Prop prop = source().handlerAt(column)->property();
    // When the source lacks the column, the copy keeps the row's current values.
    noteRow_->cell(prop).write(note.bytes());
  }
  // Points into the standalone copy, at its only row, rather than into the source.
  return c4_RowCursor(seq, 0);
}

void c4_FilterSeq::afterChange(c4_ChangeNote& note) {
  const int x = note.index();
  switch (note.kind()) {
    case c4_ChangeNote::noteInsert: {
      const int k = note.count();
      const auto at = rowMap_.begin() + positionInMap(x);
      // Entries at or after x shift up by the count before any new entries go in.
      for (auto it = at; it != rowMap_.end(); ++it) *it += k;
      // Only the row now at x is tested, and all k inserted rows follow its result. For example,
      // with {1, 4}, two rows inserted at 3 give {1, 6}, then {1, 3, 4, 6} if row 3 passes.
      if (matchesRow(source(), x)) {
        const auto first = rowMap_.insert(at, static_cast<size_t>(k), x);
        for (int i = 0; i < k; ++i) first[i] = x + i;
      }
      break;
    }
    case c4_ChangeNote::noteRemove: {
      const int k = note.count();
      const auto first = rowMap_.begin() + positionInMap(x);
      const auto last = rowMap_.begin() + positionInMap(x + k);
      // For example, with {1, 3, 6}, removing 3 rows at 2 spans positions 1 to 2. The 6 becomes 3,
      // the old 3 is erased, and the map ends as {1, 3}.
      for (auto it = last; it != rowMap_.end(); ++it) *it -= k;
      rowMap_.erase(first, last);
      break;
    }
    case c4_ChangeNote::noteMove: {
      const int from = x, to = note.count();
      const int was = shownAt(from);
      // movedRow keeps the order of every other row, so only the moved entry can end up out of
      // place. It is taken out and put back at its sorted position.
      for (int32_t& row : rowMap_) row = movedRow(row, from, to);
      if (was >= 0) {
        const int32_t moved = rowMap_[static_cast<size_t>(was)];
        rowMap_.erase(rowMap_.begin() + was);
        rowMap_.insert(rowMap_.begin() + positionInMap(moved), moved);
      }
      break;
    }
    case c4_ChangeNote::noteSetCell:
      // A cell in a property no bound tests cannot change which rows pass, so the map stays as it
      // is.
      if (!testsProperty(note.propId())) break;
      [[fallthrough]];
    case c4_ChangeNote::noteSetRow: {
      const int shown = shownAt(x);
      const bool passes = matchesRow(source(), x);
      if (shown >= 0 && !passes) rowMap_.erase(rowMap_.begin() + shown);
      if (shown < 0 && passes)
        rowMap_.insert(rowMap_.begin() + positionInMap(x), x);
      break;
    }
    case c4_ChangeNote::noteNone:
      break;
  }
}

// The source's change as this filter's dependents will see it, judged
// before the data changes from the values the note carries.
c4_ChangeNote* c4_FilterSeq::beforeChange(c4_ChangeNote& note) {
  // Without dependents no note is built.
  if (dependents() == nullptr) return nullptr;
  const int x = note.index();
  auto own = std::make_unique<c4_ChangeNote>(this);
  switch (note.kind()) {
    case c4_ChangeNote::noteInsert:
      // Judges the incoming row held by the note's cursor, because it is not yet in the source.
      if (!matchesRow(*note.cursor().sequence, note.cursor().index))
        return nullptr;
      // Positions are taken in the map as it stands before afterChange shifts it.
      own->startInsert(positionInMap(x), note.cursor(), note.count());
      break;
    case c4_ChangeNote::noteRemove: {
      const int first = positionInMap(x);
      const int last = positionInMap(x + note.count());
      // No shown rows fall in the removed range, so dependents see nothing.
      if (last == first) return nullptr;
      own->startRemove(first, last - first);
      break;
    }
    case c4_ChangeNote::noteMove: {
      const int shown = shownAt(x);
      if (shown < 0) return nullptr;
      // The target is given in the filter's numbering, taken from the current map.
      own->startMove(shown, positionInMap(note.count()));
      break;
    }
    case c4_ChangeNote::noteSetRow:
    case c4_ChangeNote::noteSetCell: {
      const bool cell = note.kind() == c4_ChangeNote::noteSetCell;
      const int shown = shownAt(x);
      // Changes to untested properties pass through unchanged, as long as the row is shown.
      if (cell && !testsProperty(note.propId())) {
        if (shown < 0) return nullptr;
        own->startSetCell(shown, note.propId(), note.bytes());
        break;
      }
      // The row as it will be.
      const c4_RowCursor next = cell ? rowAfterCellChange(note) : note.cursor();
      // Judges the row as it will be after the change. This gives the four cases: passing rows
      // that stay are set, newly passing rows are inserted, shown rows that now fail are removed,
      // and rows neither before nor after give no note.
      const bool passes = matchesRow(*next.sequence, next.index);
      if (shown >= 0 && passes) {
        if (cell) {
          own->startSetCell(shown, note.propId(), note.bytes());
        } else {
          own->startSetRow(shown, next);
        }
      } else if (shown < 0 && passes) {
        own->startInsert(positionInMap(x), next, 1);
      } else if (shown >= 0) {
        own->startRemove(shown, 1);
      } else {
        return nullptr;
      }
      break;
    }
    case c4_ChangeNote::noteNone:
      return nullptr;
  }
  return own.release();
}

c4_Sequence* createFilter(c4_Sequence& source, const c4_RowCursor& low,
                          const c4_RowCursor& high) {
  // Ownership of the new sequence passes to the caller.
  return new c4_FilterSeq(source, low, high);
}
