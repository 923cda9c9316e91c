// c4_DerivedSeq: forwarding to the source and passing its notes on.

#include "views/derived_seq.h"

#include <vector>

#include "core/cell_ref.h"
#include "core/change_note.h"
#include "core/handler.h"

// The registration lasts until the destructor and is what keeps the source alive.
c4_DerivedSeq::c4_DerivedSeq(c4_Sequence& source) : source_(&source) {
  source_->attachDependent(this);
}

// Nothing may use source_ after this call.
c4_DerivedSeq::~c4_DerivedSeq() {
  source_->detachDependent(this);  // may delete the source
}

// The base shows every source row at its own position; overrides map rows and answer -1 for a row
// with nothing behind it.
int c4_DerivedSeq::sourceRow(int index) { return index; }

// Walks down the chain of sources, translating the row at each level, until seq is reached. Gives
// -1 as soon as a level has no row.
int c4_DerivedSeq::mapRowTo(int index, const c4_Sequence* seq) {
  if (seq == this) return index;
  const int row = sourceRow(index);
  return row < 0 ? -1 : source_->mapRowTo(row, seq);
}

int c4_DerivedSeq::rowCount() { return source_->rowCount(); }

int c4_DerivedSeq::handlerCount() { return source_->handlerCount(); }

c4_Handler* c4_DerivedSeq::handlerAt(int column) {
  return source_->handlerAt(column);
}

c4_Sequence* c4_DerivedSeq::handlerOwner(int column) {
  return source_->handlerOwner(column);
}

// Takes the handler and deletes it, so the caller must not use it afterwards; -1 reports that no
// column was added.
int c4_DerivedSeq::appendHandler(c4_Handler* handler) {
  delete handler;
  return -1;
}

c4_Handler* c4_DerivedSeq::makeHandler(const c4_Prop&) { return nullptr; }

// A row without a source row has no size, -1, and the source is not asked.
int c4_DerivedSeq::cellSize(int index, int propId) {
  const int row = sourceRow(index);
  return row < 0 ? -1 : source_->cellSize(row, propId);
}

// A row without a source row reads no value, and the source is not asked.
bool c4_DerivedSeq::readCell(int index, int propId, c4_ByteBuf& buffer) {
  const int row = sourceRow(index);
  return row >= 0 && source_->readCell(row, propId, buffer);
}

// Without dependents no note is made. Otherwise a new note of this sequence repeats the source
// note's kind and arguments unchanged, row indices included, which matches the base's one-to-one
// row mapping. noteNone yields a note with nothing started.
c4_ChangeNote* c4_DerivedSeq::beforeChange(c4_ChangeNote& note) {
  if (dependents() == nullptr) return nullptr;
  auto* own = new c4_ChangeNote(this);
  switch (note.kind()) {
    case c4_ChangeNote::noteSetRow:
      own->startSetRow(note.index(), note.cursor());
      break;
    case c4_ChangeNote::noteInsert:
      own->startInsert(note.index(), note.cursor(), note.count());
      break;
    case c4_ChangeNote::noteRemove:
      own->startRemove(note.index(), note.count());
      break;
    case c4_ChangeNote::noteMove:
      own->startMove(note.index(), note.count());
      break;
    case c4_ChangeNote::noteSetCell:
      own->startSetCell(note.index(), note.propId(), note.bytes());
      break;
    case c4_ChangeNote::noteNone:
      break;
  }
  return own;
}

void c4_DerivedSeq::setRowCount(int) {}

// The source applies the insert and passes it back as a note; the index is passed on without
// mapping through sourceRow.
bool c4_DerivedSeq::insertRowsAt(int index, const c4_RowCursor& cursor,
                                 int count) {
  return source_->insertRowsAt(index, cursor, count);
}

void c4_DerivedSeq::eraseRows(int index, int count) {
  source_->eraseRows(index, count);
}

void c4_DerivedSeq::moveRow(int from, int to) { source_->moveRow(from, to); }

// Only the mapped row is written; -1 from sourceRow makes the write fail without reaching the
// source.
bool c4_DerivedSeq::writeCell(int index, const c4_Prop& prop,
                              const c4_ByteBuf& bytes) {
  const int row = sourceRow(index);
  return row >= 0 && source_->writeCell(row, prop, bytes);
}

// Cell by cell, so that source columns this view does not show keep their
// values. The values are copied first: the cursor may be a row of this
// view.
bool c4_DerivedSeq::setRowFrom(int index, const c4_RowCursor& cursor) {
  // When the cursor lacks a column, that buffer stays empty, and the empty value is what gets
  // written.
  const int n = handlerCount();
  std::vector<c4_Prop> props;
  std::vector<c4_ByteBuf> values(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    props.push_back(handlerAt(c)->property());
    c4_CellRef(cursor, props.back()).read(values[static_cast<size_t>(c)]);
    values[static_cast<size_t>(c)] =
        c4_ByteBuf(values[static_cast<size_t>(c)].data(),
                   values[static_cast<size_t>(c)].size(), true);
  }
  bool ok = true;
  // writeCell is called before ok is tested, so a refused column does not stop the later ones.
  for (int c = 0; c < n; ++c)
    ok = writeCell(index, props[static_cast<size_t>(c)],
                   values[static_cast<size_t>(c)]) &&
         ok;
  return ok;
}
