// c4_Sequence: shared row algorithms, column cache, row ordering and
// change announcement.

#include "core/sequence.h"

#include <climits>
#include <cstring>

#include "core/change_note.h"
#include "core/dependent_list.h"
#include "core/handler.h"
#include "core/prop.h"
#include "core/value_types.h"

namespace {

// One row without columns: the source of the default rows that resize()
// appends. It is never changed, so one instance serves every thread.
class EmptyRowSeq : public c4_Sequence {
 public:
  int rowCount() override { return 1; }
  int handlerCount() override { return 0; }
  c4_Handler* handlerAt(int) override { return nullptr; }
  c4_Sequence* handlerOwner(int) override { return this; }
  int appendHandler(c4_Handler* handler) override {
    delete handler;
    return -1;
  }
  c4_Handler* makeHandler(const c4_Prop&) override { return nullptr; }
  void setRowCount(int) override {}
};

c4_RowCursor emptyRow() {
  static EmptyRowSeq* const seq = new EmptyRowSeq();
  return c4_RowCursor(seq, 0);
}

int sign(int value) { return (value > 0) - (value < 0); }

// Copies a value of 1 to 8 bytes; numbers (4 or 8 bytes) in one move.
void copySmall(uint8_t* to, const void* from, int size) {
  if (size == 4) {
    std::memcpy(to, from, 4);
  } else if (size == 8) {
    std::memcpy(to, from, 8);
  } else {
    std::memcpy(to, from, static_cast<size_t>(size));
  }
}

// A value of at most 8 bytes, copied out of whatever scratch area it was
// handed out in, or a longer value by address.
class HeldValue {
 public:
  HeldValue(const void* bytes, int size) : bytes_(bytes), size_(size) {
    if (size_ > 0 && size_ <= 8) {
      copySmall(small_, bytes_, size_);
      bytes_ = small_;
    }
  }
  HeldValue(const HeldValue&) = delete;
  HeldValue& operator=(const HeldValue&) = delete;

  const void* bytes() const { return bytes_; }
  int size() const { return size_; }

 private:
  alignas(8) uint8_t small_[8];
  const void* bytes_;
  int size_;
};

}  // namespace

c4_Sequence::c4_Sequence() : useCount_(0) {}

c4_Sequence::~c4_Sequence() = default;

void c4_Sequence::release() {
  if (--useCount_ == 0) delete this;
}

// Base answers of the virtual operations

int c4_Sequence::compareRow(int index, const c4_RowCursor& cursor) {
  const int n = handlerCount();
  for (int i = 0; i < n; ++i) {
    c4_Handler* h = handlerAt(i);
    const int d = compareToCell(*h, rowIn(index, i), cursor);
    if (d != 0) return d;
  }
  return 0;
}

bool c4_Sequence::narrowSearch(const c4_RowCursor&, int&, int&) { return true; }

int c4_Sequence::mapRowTo(int index, const c4_Sequence* seq) {
  return seq == this ? index : -1;
}

const char* c4_Sequence::structureText() { return nullptr; }

int c4_Sequence::cellSize(int index, int propId) {
  const int c = findColumn(propId);
  return c < 0 ? -1 : handlerAt(c)->valueSize(index);
}

bool c4_Sequence::readCell(int index, int propId, c4_ByteBuf& buffer) {
  const int c = findColumn(propId);
  if (c < 0) return false;
  int length = 0;
  const void* bytes = handlerAt(c)->getItem(index, length);
  if (length > 0 && length <= 8) {
    // Small values may lie in the column's scratch area: copy them.
    copySmall(buffer.setBuffer(length), bytes, length);
  } else {
    buffer = c4_ByteBuf(bytes, length);
  }
  return true;
}

// The ordering of h's value at row against the cursor's value for h's
// property (its default when the cursor's row lacks it). The cursor's
// value is fetched first and copied when small: both may come from one
// column's scratch area, which the second fetch overwrites.
int c4_Sequence::compareToCell(c4_Handler& h, int row,
                               const c4_RowCursor& cursor) {
  int keyRow = 0;
  c4_Handler* keyHandler =
      cursor.sequence->cellHandler(cursor.index, h.propId(), keyRow);
  int keySize = 0;
  const void* keyBytes = nullptr;
  if (keyHandler != nullptr) {
    keyBytes = keyHandler->getItem(keyRow, keySize);
  } else {
    // The default is borrowed from a static area, so it outlives buffer.
    c4_ByteBuf buffer;
    h.clearedValue(buffer);
    keyBytes = buffer.data();
    keySize = buffer.size();
  }
  const HeldValue key(keyBytes, keySize);
  int size = 0;
  const void* own = h.getItem(row, size);
  return c4_ValueTypes::compareRaw(h.property().typeCode(), own, size,
                                   key.bytes(), key.size());
}

c4_ChangeNote* c4_Sequence::beforeChange(c4_ChangeNote&) { return nullptr; }

void c4_Sequence::afterChange(c4_ChangeNote&) {}

c4_Persist* c4_Sequence::persistence() { return nullptr; }

void c4_Sequence::sourceColumnsChanged() { clearColumnCache(); }

void c4_Sequence::clearColumnCache() {
  columnCache_.clear();
  if (!dependents_) return;
  for (int i = 0; i < dependents_->count(); ++i)
    dependents_->at(i)->sourceColumnsChanged();
}

// Columns

// The cache missed: search the columns from the last to the first.
int c4_Sequence::searchColumn(int propId) {
  if (propId < 0) return -1;
  const size_t slot = static_cast<size_t>(propId);
  int column = handlerCount() - 1;
  while (column >= 0 && handlerAt(column)->propId() != propId) --column;
  if (column < 0) return -1;
  if (columnCache_.size() <= slot)
    columnCache_.resize((slot + 8) & ~size_t{7}, -1);
  columnCache_[slot] = static_cast<int16_t>(column);
  return column;
}

int c4_Sequence::ensureColumn(const c4_Prop& prop) {
  const int found = findColumn(prop.propId());
  if (found >= 0 || prop.propId() < 0) return found;
  std::unique_ptr<c4_Handler> handler(makeHandler(prop));
  if (handler == nullptr) return -1;
  const int rows = rowCount();
  c4_ByteBuf cleared;
  handler->clearedValue(cleared);
  if (rows > 0 && !handler->canInsertValues(cleared, rows)) return -1;
  const int column = appendHandler(handler.release());
  if (column >= 0 && rows > 0)
    handlerAt(column)->insertValues(0, cleared, rows);
  return column;
}

// Reads the value of one column of the source row. The value is copied
// when it may lie in a column of this sequence, which is about to change.
void c4_Sequence::fetchSourceValue(const c4_RowCursor& source, int column,
                                   c4_ByteBuf& value) {
  c4_Sequence* seq = source.sequence;
  c4_Handler* h = seq->handlerAt(column);
  c4_Sequence* owner = seq->handlerOwner(column);
  const int row = seq->mapRowTo(source.index, owner);
  if (row < 0) {
    h->clearedValue(value);
    return;
  }
  h->fetchValue(row, value, true);
  if (seq == this || owner == this)
    value = c4_ByteBuf(value.data(), value.size(), true);
}

int c4_Sequence::ensureColumnsOf(c4_Sequence* source) {
  const int n = source->handlerCount();
  for (int i = 0; i < n; ++i) ensureColumn(source->handlerAt(i)->property());
  return n;
}

// Gives every column whose property source lacks its default in row index.
void c4_Sequence::setMissingToDefault(c4_Sequence* source, int index) {
  c4_ByteBuf cleared;
  for (int c = 0; c < handlerCount(); ++c) {
    c4_Handler* h = handlerAt(c);
    if (source->findColumn(h->propId()) >= 0) continue;
    h->clearedValue(cleared);
    h->setItem(index, cleared);
  }
}

// Whether every column can take the cursor's row: set at row index, or
// (count > 0) inserted count times. Columns the source lacks take their
// default. Asked after the source's columns exist here, before anything
// else changes.
bool c4_Sequence::columnsCanTake(const c4_RowCursor& cursor, int index,
                                 int count) {
  c4_Sequence* source = cursor.sequence;
  c4_ByteBuf value;
  for (int c = 0; c < handlerCount(); ++c) {
    c4_Handler* h = handlerAt(c);
    const int from = source->findColumn(h->propId());
    if (from >= 0) {
      fetchSourceValue(cursor, from, value);
    } else {
      h->clearedValue(value);
    }
    const bool fits = count > 0 ? h->canInsertValues(value, count)
                                : h->canSetItem(index, value);
    if (!fits) return false;
  }
  return true;
}

// Row changes. Each announces itself to the dependents first; the note's
// destructor delivers the change when the operation returns. A change the
// columns cannot hold is refused before it is announced.

bool c4_Sequence::writeCell(int index, const c4_Prop& prop,
                            const c4_ByteBuf& bytes) {
  const int column = ensureColumn(prop);
  if (column < 0) return false;
  c4_Handler* h = handlerAt(column);
  c4_ByteBuf cleared;
  if (bytes.size() == 0) h->clearedValue(cleared);
  const c4_ByteBuf& value = bytes.size() > 0 ? bytes : cleared;
  if (!h->canSetItem(index, value)) return false;
  c4_ChangeNote note(this);
  if (dependents_) note.startSetCell(index, prop.propId(), bytes);
  h->setItem(index, value);
  return true;
}

bool c4_Sequence::setRowFrom(int index, const c4_RowCursor& cursor) {
  c4_Sequence* source = cursor.sequence;
  const int n = ensureColumnsOf(source);
  if (!columnsCanTake(cursor, index, 0)) return false;
  c4_ChangeNote note(this);
  if (dependents_) note.startSetRow(index, cursor);
  c4_ByteBuf value;
  for (int i = 0; i < n; ++i) {
    fetchSourceValue(cursor, i, value);
    const int column = findColumn(source->handlerAt(i)->propId());
    if (column >= 0) handlerAt(column)->setItem(index, value);
  }
  if (handlerCount() > n) setMissingToDefault(source, index);
  return true;
}

bool c4_Sequence::insertRowsAt(int index, const c4_RowCursor& cursor,
                               int count) {
  if (count <= 0) return true;
  const int before = rowCount();
  if (count > INT_MAX - before) return false;
  ensureColumnsOf(cursor.sequence);
  if (!columnsCanTake(cursor, index, count)) return false;
  c4_ChangeNote note(this);
  if (dependents_) note.startInsert(index, cursor, count);
  setRowCount(before + count);
  // Running out of memory in the middle takes the rows back out of the
  // columns that took them, so the table stays whole.
  int done = 0;
  try {
    for (; done < handlerCount(); ++done)
      insertColumnRows(done, cursor, index, count);
  } catch (...) {
    for (int c = 0; c < done; ++c) handlerAt(c)->removeValues(index, count);
    setRowCount(before);
    throw;
  }
  return true;
}

// Every new row of a subview column gets its own copy of the subview.
void c4_Sequence::insertColumnRows(int column, const c4_RowCursor& cursor,
                                   int index, int count) {
  c4_Handler* h = handlerAt(column);
  c4_Sequence* source = cursor.sequence;
  const int from = source->findColumn(h->propId());
  c4_ByteBuf value;
  if (from >= 0) {
    fetchSourceValue(cursor, from, value);
  } else {
    h->clearedValue(value);
  }
  if (h->property().typeCode() != 'V' || from < 0) {
    h->insertValues(index, value, count);
    return;
  }
  c4_ByteBuf cleared;
  h->clearedValue(cleared);
  h->insertValues(index, cleared, count);
  try {
    for (int k = 0; k < count; ++k) h->setItem(index + k, value);
  } catch (...) {
    h->removeValues(index, count);
    throw;
  }
}

void c4_Sequence::eraseRows(int index, int count) {
  if (count <= 0) return;
  c4_ChangeNote note(this);
  if (dependents_) note.startRemove(index, count);
  setRowCount(rowCount() - count);
  for (int c = 0; c < handlerCount(); ++c)
    handlerAt(c)->removeValues(index, count);
}

void c4_Sequence::moveRow(int from, int to) {
  c4_ChangeNote note(this);
  if (dependents_) note.startMove(from, to);
  for (int c = 0; c < handlerCount(); ++c) handlerAt(c)->moveValue(from, to);
}

bool c4_Sequence::resize(int count) {
  if (handlerCount() == 0) {
    setRowCount(count);
    return true;
  }
  const int rows = rowCount();
  if (count < rows) {
    eraseRows(count, rows - count);
  } else if (count > rows) {
    return insertRowsAt(rows, emptyRow(), count - rows);
  }
  return true;
}

// Dependents

void c4_Sequence::attachDependent(c4_Sequence* dependent) {
  addRef();
  if (!dependents_) dependents_ = std::make_unique<c4_DependentList>();
  dependents_->add(dependent);
}

void c4_Sequence::detachDependent(c4_Sequence* dependent) {
  if (dependents_ && !dependents_->remove(dependent)) dependents_.reset();
  release();  // may delete this sequence: nothing may follow
}

// Scratch buffer

c4_ByteBuf& c4_Sequence::tempBuffer() {
  if (!tempBuf_) tempBuf_ = std::make_unique<c4_ByteBuf>();
  return *tempBuf_;
}

const char* c4_Sequence::useTempBuffer(const char* text) {
  // Copy first: text may lie in the scratch buffer itself.
  c4_ByteBuf copy(text, static_cast<int>(std::strlen(text)) + 1, true);
  tempBuffer().swap(copy);
  return reinterpret_cast<const char*>(tempBuffer().data());
}

// Ordering of whole views

int c4_Sequence::compareViews(c4_Sequence* a, c4_Sequence* b) {
  if (a == b) return 0;
  const int rowsA = a ? a->rowCount() : 0;
  const int rowsB = b ? b->rowCount() : 0;
  for (int i = 0;; ++i) {
    if (i >= rowsA || i >= rowsB) return sign(rowsA - rowsB);
    const int d = a->compareRow(i, c4_RowCursor(b, i));
    if (d != 0) return sign(d);
  }
}
