// c4_ChangeNote: how a sequence tells its dependents (derived sequences)
// about one change of its rows, before and after the data changes.
//
// A changing operation builds a note on its stack. When the sequence has
// dependents, a start*() call records the change and asks each dependent,
// in list order, beforeChange(note) while the data is still unchanged. A
// dependent that has dependents of its own answers with a note of its own
// (allocated with new, its origin the dependent, in the dependent's row
// numbering); these form the chain firstChild -> nextSibling, which the
// note owns. After the change, the destructor tells each dependent, in the
// list's current order, afterChange(note); right after a dependent d is
// told, a chain head whose origin is d is unlinked and destroyed, which
// delivers d's note to d's own dependents. A change thus travels down a
// tree of derived views level by level. Chain notes that find no matching
// dependent (one detached meanwhile) are freed without being delivered.

#ifndef DORVANE_CORE_CHANGE_NOTE_H_
#define DORVANE_CORE_CHANGE_NOTE_H_

#include "core/byte_buf.h"
#include "core/row_cursor.h"

class c4_Sequence;

class c4_ChangeNote {
 public:
  enum Kind {
    noteNone = 0,
    noteSetRow = 1,  // index, cursor
    noteInsert = 2,  // index, cursor, count
    noteRemove = 3,  // index, count
    noteMove = 4,    // index (from), count (to)
    noteSetCell = 5  // index, propId, bytes
  };

  explicit c4_ChangeNote(c4_Sequence* origin);
  c4_ChangeNote(const c4_ChangeNote&) = delete;
  c4_ChangeNote& operator=(const c4_ChangeNote&) = delete;
  // Delivers the announced change (if any) to the dependents.
  ~c4_ChangeNote();

  void startSetRow(int index, const c4_RowCursor& cursor);
  void startInsert(int index, const c4_RowCursor& cursor, int count);
  void startRemove(int index, int count);
  void startMove(int from, int to);
  void startSetCell(int index, int propId, const c4_ByteBuf& bytes);

  c4_Sequence* origin() const { return origin_; }
  Kind kind() const { return kind_; }
  int index() const { return index_; }
  int propId() const { return propId_; }
  int count() const { return count_; }
  const c4_RowCursor& cursor() const { return cursor_; }
  const c4_ByteBuf& bytes() const { return bytes_; }
  const c4_ChangeNote* firstChild() const { return firstChild_; }
  const c4_ChangeNote* nextSibling() const { return nextSibling_; }

 private:
  void start(Kind kind, int index, int count);
  void collectChildren();
  void deliver();
  c4_ChangeNote* unlinkFirstChild();

  c4_Sequence* origin_;
  c4_ChangeNote* firstChild_ = nullptr;
  c4_ChangeNote* nextSibling_ = nullptr;
  Kind kind_ = noteNone;
  int index_ = 0;
  int propId_ = 0;
  int count_ = 0;
  c4_RowCursor cursor_;
  c4_ByteBuf bytes_;
};

#endif  // DORVANE_CORE_CHANGE_NOTE_H_
