// c4_ChangeNote: announcing and delivering one change to dependents.

#include "core/change_note.h"

#include "core/dependent_list.h"
#include "core/sequence.h"

c4_ChangeNote::c4_ChangeNote(c4_Sequence* origin) : origin_(origin) {}

c4_ChangeNote::~c4_ChangeNote() {
  if (kind_ != noteNone) deliver();
  while (c4_ChangeNote* orphan = unlinkFirstChild()) {
    orphan->kind_ = noteNone;  // its dependent is gone: free only
    delete orphan;
  }
}

void c4_ChangeNote::start(Kind kind, int index, int count) {
  kind_ = kind;
  index_ = index;
  count_ = count;
  collectChildren();
}

void c4_ChangeNote::startSetRow(int index, const c4_RowCursor& cursor) {
  cursor_ = cursor;
  start(noteSetRow, index, 0);
}

void c4_ChangeNote::startInsert(int index, const c4_RowCursor& cursor,
                                int count) {
  cursor_ = cursor;
  start(noteInsert, index, count);
}

void c4_ChangeNote::startRemove(int index, int count) {
  start(noteRemove, index, count);
}

void c4_ChangeNote::startMove(int from, int to) { start(noteMove, from, to); }

void c4_ChangeNote::startSetCell(int index, int propId,
                                 const c4_ByteBuf& bytes) {
  propId_ = propId;
  bytes_ = bytes;
  start(noteSetCell, index, 0);
}

// Asks each dependent to prepare, chaining the notes they hand back.
void c4_ChangeNote::collectChildren() {
  c4_ChangeNote** tail = &firstChild_;
  while (*tail != nullptr) tail = &(*tail)->nextSibling_;
  for (int i = 0; origin_->dependents() && i < origin_->dependents()->count();
       ++i) {
    c4_ChangeNote* child = origin_->dependents()->at(i)->beforeChange(*this);
    if (child == nullptr) continue;
    *tail = child;
    tail = &child->nextSibling_;
  }
}

// Tells each dependent that the change is done, passing each dependent's
// own note on to its dependents right after it.
void c4_ChangeNote::deliver() {
  for (int i = 0; origin_->dependents() && i < origin_->dependents()->count();
       ++i) {
    c4_Sequence* dependent = origin_->dependents()->at(i);
    dependent->afterChange(*this);
    if (firstChild_ != nullptr && firstChild_->origin_ == dependent)
      delete unlinkFirstChild();
  }
}

c4_ChangeNote* c4_ChangeNote::unlinkFirstChild() {
  c4_ChangeNote* head = firstChild_;
  if (head != nullptr) {
    firstChild_ = head->nextSibling_;
    head->nextSibling_ = nullptr;
  }
  return head;
}
