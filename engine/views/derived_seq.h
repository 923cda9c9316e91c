// c4_DerivedSeq: the base of the views that present the rows or columns
// of one other sequence, their source, without copying cells: filters and
// sorts (filter_seq.h, sort_seq.h) pick and order source rows, projections
// (project_seq.h) pick and order source columns.
//
// A derived sequence has no columns of its own: its handlers are the
// source's, and every cell is read from the source at the mapped row
// (sourceRow). It registers as a dependent of the source for its whole
// life, which keeps the source alive, and follows the source's change
// notes (change_note.h) to stay current.
//
// Derived views cannot add columns (makeHandler gives null): a column
// added through a view that shows only some rows would leave the source
// with too few values in it. Writes of cells reach the source only
// through projections, which show every source row.

#ifndef DORVANE_VIEWS_DERIVED_SEQ_H_
#define DORVANE_VIEWS_DERIVED_SEQ_H_

#include "core/sequence.h"

class c4_DerivedSeq : public c4_Sequence {
 public:
  explicit c4_DerivedSeq(c4_Sequence& source);
  ~c4_DerivedSeq() override;

  c4_Sequence& source() const { return *source_; }

  // --- c4_Sequence ---
  int mapRowTo(int index, const c4_Sequence* seq) override;
  int rowCount() override;
  int handlerCount() override;
  c4_Handler* handlerAt(int column) override;
  c4_Sequence* handlerOwner(int column) override;
  int appendHandler(c4_Handler* handler) override;
  c4_Handler* makeHandler(const c4_Prop& prop) override;
  // Row changes go to the source, which passes them back as notes.
  bool insertRowsAt(int index, const c4_RowCursor& cursor, int count) override;
  void eraseRows(int index, int count) override;
  void moveRow(int from, int to) override;
  int cellSize(int index, int propId) override;
  bool readCell(int index, int propId, c4_ByteBuf& buffer) override;
  // A copy of the source's note for the own dependents, or null when
  // there are none.
  c4_ChangeNote* beforeChange(c4_ChangeNote& note) override;
  // Does nothing: the row count is the source's.
  void setRowCount(int count) override;
  // Each own column's cell from the cursor's row (its default when the
  // row lacks it), written to the source.
  bool setRowFrom(int index, const c4_RowCursor& cursor) override;
  bool writeCell(int index, const c4_Prop& prop,
                 const c4_ByteBuf& bytes) override;

 protected:
  // The source row shown as own row index, or -1 when there is none.
  virtual int sourceRow(int index);

 private:
  c4_Sequence* source_;  // held from attachDependent to detachDependent
};

#endif  // DORVANE_VIEWS_DERIVED_SEQ_H_
