// c4_ProjectSeq: some or all columns of a source, in another order, over
// the same rows. Three forms:
//
//   plain       the listed properties the source has, in list order;
//               later columns of the source are not shown, except those
//               added by writing through the projection
//   reordering  the listed properties first, then every other source
//               column in source order (the columns of a sort)
//   excluding   every source column except the listed ones, in source
//               order
//
// Columns are kept by property id and found again in the source when its
// columns change, so a projection never shows a column the source no
// longer has (or another one in its place). The reordering and excluding
// forms show columns the source gains later.
//
// Reads, writes and row changes go to the source: a projection shows
// every source row, so inserting, removing and moving rows through it is
// the same as on the source (columns it does not show get defaults).

#ifndef DORVANE_VIEWS_PROJECT_SEQ_H_
#define DORVANE_VIEWS_PROJECT_SEQ_H_

#include <vector>

#include "views/derived_seq.h"

class c4_ProjectSeq : public c4_DerivedSeq {
 public:
  // in lists the properties; with reorder, the other source columns
  // follow; out (or null) lists properties to leave out.
  c4_ProjectSeq(c4_Sequence& source, c4_Sequence& in, bool reorder,
                c4_Sequence* out);

  // --- c4_Sequence ---
  int handlerCount() override;
  c4_Handler* handlerAt(int column) override;
  c4_Sequence* handlerOwner(int column) override;
  int cellSize(int index, int propId) override;
  bool readCell(int index, int propId, c4_ByteBuf& buffer) override;
  bool writeCell(int index, const c4_Prop& prop,
                 const c4_ByteBuf& bytes) override;
  void sourceColumnsChanged() override;

 private:
  // Brings columnMap up to date with the source's columns.
  void refresh() {
    if (source().handlerCount() != sourceColumns_) resolve();
  }
  void resolve();
  bool isListed(int propId) const;
  bool isOmitted(int propId) const;

  std::vector<int> listedIds_;   // in list order, present at creation
  std::vector<int> omittedIds_;  // excluding form
  bool frozen_;                  // plain form
  std::vector<int> columnMap_;   // source column of each own column
  int sourceColumns_ = -1;       // the source's column count at resolve()
};

// A new projection of source; its caller wraps it in a view.
c4_Sequence* createProject(c4_Sequence& source, c4_Sequence& in, bool reorder,
                           c4_Sequence* out);

#endif  // DORVANE_VIEWS_PROJECT_SEQ_H_
