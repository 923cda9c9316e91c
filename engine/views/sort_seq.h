// c4_SortSeq: every row of a source in sorted order, kept current as the
// source changes.
//
// The order compares the source's columns in column order (sorting on
// chosen properties first is done by sorting a reordering projection,
// project_seq.h); columns of the properties listed as descending compare
// in reverse, and rows equal in every column keep source order. A sorted
// view therefore always shows the rows as a new sort of the source would,
// whatever changes brought the source to its state.
//
// Invariant: rowMap (c4_FilterSeq) holds each source row exactly once, in
// that order. The initial sort is a merge sort (merge_sort.h) over
// 64-bit keys of the leading columns (row_order.h). A changed row is
// found by binary search before the change and placed by binary search
// after it; an insert is placed by binary search; a cell change in a
// column that has never decided the order between two rows (beyond
// width) is skipped. Inserts and removals also renumber the source rows
// in the map, one pass over its integers.
//
// A sorted view ignores writes and row changes made through it, and
// passes no change notes on: views derived from it keep the rows they
// computed at creation (reading as absent any that no longer exist).

#ifndef DORVANE_VIEWS_SORT_SEQ_H_
#define DORVANE_VIEWS_SORT_SEQ_H_

#include <cstdint>
#include <vector>

#include "views/filter_seq.h"

class c4_SortSeq : public c4_FilterSeq {
 public:
  // down (or null) lists the properties that sort in descending order.
  c4_SortSeq(c4_Sequence& source, c4_Sequence* down);

  // --- c4_Sequence ---
  // The order of own row index against the cursor's row, over the
  // columns with their directions; no row-index tie-break.
  int compareRow(int index, const c4_RowCursor& cursor) override;
  c4_ChangeNote* beforeChange(c4_ChangeNote& note) override;
  void afterChange(c4_ChangeNote& note) override;
  void sourceColumnsChanged() override;

 private:
  bool isDescending(int propId) const;
  // The position at which source row x belongs (x not in the map).
  int positionForRow(int x);
  // The position of source row x in the map, found by its values as they
  // are (so before a change of them), or -1.
  int positionOf(int x);
  void placeRows(int x, int count);
  void dropRows(int x, int count);
  void moveSourceRow(int from, int to);
  void reviewRow(int x);
  // Whether a cell change can change the order (its column is not beyond
  // width).
  bool affectsOrder(const c4_ChangeNote& note);

  std::vector<uint8_t> descendingIds_;  // non-zero per descending prop id
  // The largest column index that has decided the order of two rows; a
  // change in a column beyond it cannot change the order.
  int width_ = -1;
  // Where beforeChange found the row that a cell or row change is about
  // to change, for afterChange; -1 when unknown.
  int changing_ = -1;
};

// A new sorted view of source; its caller wraps it in a view.
c4_Sequence* createSort(c4_Sequence& source, c4_Sequence* down);

#endif  // DORVANE_VIEWS_SORT_SEQ_H_
