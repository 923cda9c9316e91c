// c4_ViewHandle: row access, row changes, moving rows between tables,
// layout compatibility and searching.

#include "core/view_handle.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/field_def.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/sequence.h"
#include "core/str.h"
#include "core/value_types.h"

namespace {

// Each handle owns one reference. A null seq gets a new table, whose reference this handle then
// holds; the destructor and assignment give it up.
c4_Sequence* holdOrCreate(c4_Sequence* seq) {
  if (seq == nullptr) seq = new c4_HandlerSeq();
  seq->addRef();
  return seq;
}

// Whether two tables have the same properties and types, column by
// column, so that rows can be exchanged between them.
bool sameColumns(c4_HandlerSeq& a, c4_HandlerSeq& b) {
  // Columns are matched by position, so the same properties in a different order count as
  // different.
  if (a.handlerCount() != b.handlerCount()) return false;
  for (int i = 0; i < a.handlerCount(); ++i) {
    const c4_Prop& pa = a.handlerAt(i)->property();
    const c4_Prop& pb = b.handlerAt(i)->property();
    if (pa.propId() != pb.propId() || pa.typeCode() != pb.typeCode())
      return false;
  }
  return true;
}

// The table behind seq when all its columns are described fields.
c4_HandlerSeq* describedTable(c4_Sequence* seq) {
  // A table qualifies only when its first column is its own and it has as many fields as columns,
  // so no column lacks a field description.
  auto* table = dynamic_cast<c4_HandlerSeq*>(seq);
  if (table == nullptr || table->handlerCount() == 0) return nullptr;
  if (table->handlerOwner(0) != table) return nullptr;
  if (table->handlerCount() != table->fieldCount()) return nullptr;
  return table;
}

// One property of a find() key: its value, and the column of the
// searched view that it is compared with.
struct KeyColumn {
  c4_ByteBuf value;  // owned
  // The column handler of the searched view. owner is the sequence it belongs to, into which view
  // rows are mapped.
  c4_Handler* handler;
  c4_Sequence* owner;
};

bool isDefaultValue(char type, const c4_ByteBuf& value) {
  // The key value is compared with a fresh default by the type's ordering. For I, an empty buffer
  // pads to 0 and counts as default; for S, an empty text equals the single NUL.
  c4_ByteBuf cleared;
  c4_ValueTypes::clearedValue(type, cleared);
  return c4_ValueTypes::compareValues(type, cleared, value) == 0;
}

// Takes each key value once. A property seq lacks reads as its default in
// every row, so it is left out when the key holds the default and makes
// the search fail at once (false) otherwise.
bool prepareKey(const c4_RowCursor& key, c4_Sequence* seq,
                std::vector<KeyColumn>& columns) {
  c4_Sequence* keySeq = key.sequence;
  for (int k = 0; k < keySeq->handlerCount(); ++k) {
    const c4_Prop& prop = keySeq->handlerAt(k)->property();
    c4_ByteBuf value;
    c4_CellRef(key, prop).read(value);
    // read may leave value pointing into shared scratch space; the copy gives each key column its
    // own bytes, which compareItem requires.
    value = c4_ByteBuf(value.data(), value.size(), true);
    const int c = seq->findColumn(prop.propId());
    if (c < 0) {
      if (!isDefaultValue(prop.typeCode(), value)) return false;
      continue;
    }
    // Columns a key lacks are not listed, so rows are compared only on the key's properties.
    columns.push_back({value, seq->handlerAt(c), seq->handlerOwner(c)});
  }
  return true;
}

bool rowMatches(c4_Sequence* seq, int r,
                const std::vector<KeyColumn>& columns) {
  for (const KeyColumn& column : columns) {
    // A negative mapped row means the view row has nothing behind it in that column's owner.
    const int row = seq->mapRowTo(r, column.owner);
    // A row with nothing behind it in the column reads as the default.
    const bool equal =
        row >= 0 ? c4_ValueTypes::compareItem(*column.handler, row,
                                              column.value) == 0
                 : isDefaultValue(column.handler->property().typeCode(),
                                  column.value);
    if (!equal) return false;
  }
  return true;
}

}  // namespace

c4_ViewHandle::c4_ViewHandle(c4_Sequence* seq) : seq_(holdOrCreate(seq)) {}

c4_ViewHandle::c4_ViewHandle(const c4_Prop& prop) : c4_ViewHandle() {
  // The delegated constructor makes an empty table, so the column is the table's only one.
  seq_->ensureColumn(prop);
}

c4_ViewHandle::c4_ViewHandle(const c4_ViewHandle& other)
    : seq_(holdOrCreate(other.seq_)) {}

c4_ViewHandle& c4_ViewHandle::operator=(const c4_ViewHandle& other) {
  // Equal sequences are skipped, so the release cannot drop the last reference of the very
  // sequence about to be held again.
  if (other.seq_ != seq_) {
    seq_->release();
    seq_ = holdOrCreate(other.seq_);
  }
  return *this;
}

c4_ViewHandle::~c4_ViewHandle() { seq_->release(); }

// Rows and columns

int c4_ViewHandle::rowCount() const { return seq_->rowCount(); }

bool c4_ViewHandle::setRowCount(int count) { return seq_->resize(count); }

int c4_ViewHandle::propertyCount() const { return seq_->handlerCount(); }

const c4_Prop& c4_ViewHandle::nthProperty(int column) const {
  return seq_->handlerAt(column)->property();
}

int c4_ViewHandle::findProperty(const char* name) const {
  if (name == nullptr) return -1;
  for (int i = 0; i < propertyCount(); ++i) {
    // The first match wins when names differ only in case.
    if (nthProperty(i).propName().compareNoCase(name) == 0) return i;
  }
  return -1;
}

int c4_ViewHandle::addProperty(const c4_Prop& prop) {
  return seq_->ensureColumn(prop);
}

c4_ViewHandle c4_ViewHandle::clone() const {
  c4_ViewHandle result;
  // Only properties are copied; the result has no rows.
  for (int i = 0; i < propertyCount(); ++i) result.addProperty(nthProperty(i));
  return result;
}

c4_ViewHandle c4_ViewHandle::withProperty(const c4_Prop& prop) const {
  c4_ViewHandle result = clone();
  result.addProperty(prop);
  return result;
}

bool c4_ViewHandle::readCellAt(int index, int column,
                               c4_ByteBuf& buffer) const {
  // Only the column is checked; index goes unchecked, as for cell().
  if (column < 0 || column >= propertyCount()) return false;
  return cell(index, nthProperty(column)).read(buffer);
}

bool c4_ViewHandle::writeCellAt(int index, int column,
                                const c4_ByteBuf& bytes) {
  if (column < 0 || column >= propertyCount()) return false;
  return cell(index, nthProperty(column)).write(bytes);
}

// Changing rows

bool c4_ViewHandle::setAtGrow(int index, const c4_RowCursor& row) {
  // A negative index counts as done, and nothing changes.
  if (index < 0) return true;
  const int before = rowCount();
  // INT_MAX is refused before index + 1 could overflow. With 3 rows and index 5, the view grows to
  // 6 rows.
  if (index >= before && (index == INT_MAX || !setRowCount(index + 1)))
    return false;
  if (seq_->setRowFrom(index, row)) return true;
  // Default rows added above are removed again, so a failed call leaves the row count as it was.
  if (rowCount() > before) setRowCount(before);
  return false;
}

int c4_ViewHandle::append(const c4_RowCursor& row) {
  // The old row count is where the new row lands.
  const int index = rowCount();
  return seq_->insertRowsAt(index, row, 1) ? index : -1;
}

bool c4_ViewHandle::insertAt(int index, const c4_RowCursor& row, int count) {
  return seq_->insertRowsAt(index, row, count);
}

void c4_ViewHandle::removeAt(int index, int count) {
  seq_->eraseRows(index, count);
}

void c4_ViewHandle::moveRow(int from, int to) { seq_->moveRow(from, to); }

bool c4_ViewHandle::insertViewAt(int pos, const c4_ViewHandle& view) {
  const int n = view.rowCount();
  // Inserting an empty view succeeds without any change.
  if (n <= 0) return true;
  // Default rows are inserted first and filled one by one afterwards.
  if (!seq_->insertRowsAt(pos, c4_RowValue(), n)) return false;
  // Inserting a view into itself moves its rows from pos on by n.
  const bool self = view.seq_ == seq_;
  for (int i = 0; i < n; ++i) {
    // With rows A, B, C, pos 1 and n 3, the view first becomes A, -, -, -, B, C. The copies come
    // from rows 0, 4 and 5, giving A, A, B, C, B, C.
    const int from = self && i >= pos ? i + n : i;
    if (!seq_->setRowFrom(pos + i, view.row(from))) {
      // The rows inserted by this call are erased, leaving the view as before.
      seq_->eraseRows(pos, n);
      return false;
    }
  }
  return true;
}

bool c4_ViewHandle::relocateRows(int from, int count, c4_ViewHandle& dest,
                                 int pos) {
  auto* source = dynamic_cast<c4_HandlerSeq*>(seq_);
  auto* target = dynamic_cast<c4_HandlerSeq*>(dest.seq_);
  if (source == nullptr || target == nullptr) return false;
  // Both sides must store their own rows, not rows computed from another view.
  if (!source->storesRows() || !target->storesRows()) return false;
  if (!sameColumns(*source, *target)) return false;

  const int rows = source->rowCount();
  // A negative count means every row from from to the end.
  if (count < 0) count = rows - from;
  if (pos < 0) pos = target->rowCount();
  // Written as count > rows - from so the bounds check cannot overflow.
  if (from < 0 || from > rows || count > rows - from ||
      pos > target->rowCount())
    return false;
  if (count <= 0) return true;
  const bool self = source == target;
  // Moving a block in front of one of its own rows leaves it in place.
  if (self && pos > from && pos < from + count) return true;

  // Room is made in the target first; a failure here leaves both views unchanged.
  if (!target->insertRowsAt(pos, c4_RowValue(), count)) return false;
  // Inserting at or before the block within the same view shifts it. With from 5, count 2 and pos
  // 1, the block now starts at 7.
  if (self && pos <= from) from += count;
  for (int i = 0; i < count; ++i)
    source->exchangeRows(from + i, *target, pos + i);
  source->eraseRows(from, count);
  return true;
}

bool c4_ViewHandle::isCompatibleWith(const c4_ViewHandle& other) const {
  c4_HandlerSeq* a = describedTable(seq_);
  c4_HandlerSeq* b = describedTable(other.seq_);
  if (a == nullptr || b == nullptr) return false;
  c4_Persist* storage = a->persistence();
  // Both tables must belong to the same non-null persistence object.
  if (storage == nullptr || storage != b->persistence()) return false;
  // The layouts are compared by the text of their field descriptions.
  return a->field()->toText(true) == b->field()->toText(true);
}

// Searching

int c4_ViewHandle::indexOf(const c4_RowCursor& row) const {
  // The row's own sequence maps its index into this view's sequence.
  return row.sequence->mapRowTo(row.index, seq_);
}

int c4_ViewHandle::narrowSearch(const c4_RowCursor& key, int& start,
                                int& count) const {
  return seq_->narrowSearch(key, start, count) ? 0 : -1;
}

int c4_ViewHandle::find(const c4_RowCursor& key, int start) const {
  if (start < 0) start = 0;
  int count = rowCount() - start;
  // The sequence may narrow start and count first, and can rule out any match at once.
  if (!seq_->narrowSearch(key, start, count)) return -1;
  std::vector<KeyColumn> columns;
  // False means a key property this view lacks holds a non-default value, so no row can match.
  if (!prepareKey(key, seq_, columns)) return -1;
  // end is clamped both ways: to rowCount, and to start when the narrowed count is negative.
  const int end = std::min(start + std::max(count, 0), rowCount());
  for (int r = std::max(start, 0); r < end; ++r)
    if (rowMatches(seq_, r, columns)) return r;
  return -1;
}

int c4_ViewHandle::search(const c4_RowCursor& key) const {
  int lo = -1;
  int hi = rowCount();
  // Rows up to lo order before the key, and rows from hi on do not. For an empty view, lo -1 and
  // hi 0 end the loop at once and 0 is returned.
  while (lo + 1 != hi) {
    // lo + 1 < hi keeps mid between them, so it is never -1.
    const int mid = (lo + hi) >> 1;
    if (seq_->compareRow(mid, key) < 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

int c4_ViewHandle::locate(const c4_RowCursor& key, int* position) const {
  const int n = rowCount();
  int lo = -1;
  int hi = n;
  while (lo + 1 != hi) {
    const int mid = (lo + hi) >> 1;
    // The first bisection finds the first row not ordering before the key.
    if (key > row(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const int first = hi;
  if (position != nullptr) *position = first;
  // No row equals the key, so the count is 0, while *position still gives the insertion point.
  if (first == n || key != row(first)) return 0;

  // Row first equals the key, so the run's end lies after it.
  lo = first;
  // The second bisection finds the first row that orders after the key. For rows 1, 2, 2, 2, 5 and
  // key 2, first is 1 and hi ends at 4, so the count is 3.
  hi = n;
  while (lo + 1 != hi) {
    const int mid = (lo + hi) >> 1;
    if (key >= row(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi - first;
}

int c4_ViewHandle::compare(const c4_ViewHandle& other) const {
  return c4_Sequence::compareViews(seq_, other.seq_);
}
