// c4_CustomSeq: the sequence that shows a custom viewer (custom_viewer.h)
// as a view. It is a table without storage whose columns are
// c4_CustomHandlers (custom_handler.h), one per property of the viewer's
// structure, made once at construction; each forwards cell reads and
// writes to the viewer. The row count, inserts and removals are the
// viewer's too.
//
// A computed view's columns are fixed: writing a property the view lacks
// is refused and adds no column, and a row written or inserted through it
// adds none either. Moving rows does nothing.
//
// Changes are not announced: a computed view has no change notes for the
// views derived from it, so a filter, sort or projection built on a
// computed view keeps the rows it computed at its creation (its cells are
// still read through). Writes through a computed view reach its sources,
// which notify their own dependents as usual.

#ifndef DORVANE_VIEWS_CUSTOM_SEQ_H_
#define DORVANE_VIEWS_CUSTOM_SEQ_H_

#include <memory>

#include "core/handler_seq.h"
#include "core/view_handle.h"
#include "views/custom_viewer.h"

class c4_CustomSeq : public c4_HandlerSeq {
 public:
  // Takes ownership of viewer, which must not be null.
  explicit c4_CustomSeq(std::unique_ptr<c4_CustomViewer> viewer);
  ~c4_CustomSeq() override;

  // A view on a new sequence showing viewer.
  static c4_ViewHandle viewOf(std::unique_ptr<c4_CustomViewer> viewer);

  c4_CustomViewer& viewer() const { return *viewer_; }

  // --- c4_Sequence ---
  // Clips [first, first + count) to the rows the viewer's findKey allows.
  bool narrowSearch(const c4_RowCursor& key, int& first, int& count) override;
  int rowCount() override;
  bool insertRowsAt(int index, const c4_RowCursor& cursor, int count) override;
  void eraseRows(int index, int count) override;
  void moveRow(int, int) override {}
  // A column for prop while the sequence is being made; null afterwards.
  c4_Handler* makeHandler(const c4_Prop& prop) override;
  // The viewer's writeItem for prop's column; false when the view lacks
  // prop.
  bool writeCell(int index, const c4_Prop& prop,
                 const c4_ByteBuf& bytes) override;
  // Hands the viewer the cursor's row as one value per column (its
  // default where the row lacks the property); the base viewer writes
  // them column by column. False when the viewer refused a column; the
  // columns it took keep their new values.
  bool setRowFrom(int index, const c4_RowCursor& cursor) override;
  // The row count is the viewer's.
  void setRowCount(int) override {}
  bool storesRows() const override { return false; }

 private:
  std::unique_ptr<c4_CustomViewer> viewer_;
  bool ready_;  // false while the columns are being made
};

#endif  // DORVANE_VIEWS_CUSTOM_SEQ_H_
