// c4_FilterSeq: the rows of a source that pass a range test, in source
// order, kept current as the source changes.
//
// The test takes two bound rows, copied at creation: a row passes when,
// for every property of the low row, the low value does not order after
// the row's value, and for every property of the high row, the high value
// does not order before it. A property the source lacks counts as its
// default value; a bound row without properties tests nothing. Matching a
// criteria row is the range with the criteria as both bounds.
//
// Invariant: rowMap holds the shown source rows in strictly increasing
// order, each below the source's row count. It is updated from the
// source's change notes: an insert, removal, move or cell change costs a
// binary search plus a pass over the integers of the map, and a cell
// change in a property neither bound mentions costs one lookup.
//
// A filter ignores writes (they return false) and row changes made
// through it. Dependents of a filter receive notes in its own numbering.
//
// c4_SortSeq (sort_seq.h) reuses the row map: it shows every source row.

#ifndef DORVANE_VIEWS_FILTER_SEQ_H_
#define DORVANE_VIEWS_FILTER_SEQ_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "views/derived_seq.h"

class c4_FilterSeq : public c4_DerivedSeq {
 public:
  // Every source row, in source order.
  explicit c4_FilterSeq(c4_Sequence& source);
  // The rows of source that pass the test of the two bound rows.
  c4_FilterSeq(c4_Sequence& source, const c4_RowCursor& low,
               const c4_RowCursor& high);
  ~c4_FilterSeq() override;

  // --- c4_Sequence ---
  int compareRow(int index, const c4_RowCursor& cursor) override;
  int rowCount() override;
  bool insertRowsAt(int index, const c4_RowCursor& cursor, int count) override;
  void eraseRows(int index, int count) override;
  void moveRow(int from, int to) override;
  bool writeCell(int index, const c4_Prop& prop,
                 const c4_ByteBuf& bytes) override;
  bool setRowFrom(int index, const c4_RowCursor& cursor) override;
  c4_ChangeNote* beforeChange(c4_ChangeNote& note) override;
  void afterChange(c4_ChangeNote& note) override;

 protected:
  int sourceRow(int index) override;
  // The first position whose source row is not below sourceIndex.
  int positionInMap(int sourceIndex) const;
  // The position of sourceIndex in the map, or -1 when it is not shown.
  int shownAt(int sourceIndex) const;

  // Row numbers of source rows after a move of from in front of to.
  static int movedRow(int row, int from, int to);

  std::vector<int32_t> rowMap_;

 private:
  struct Bound {
    c4_Prop prop;
    c4_ByteBuf value;  // borrowed from the bound row, small values copied
  };
  enum Flags : uint8_t { kTestLow = 1, kTestHigh = 2 };

  void addBounds(const c4_RowValue& row, std::vector<Bound>& bounds,
                 Flags flag);
  // Fills rowMap_ with the source rows that pass, reading each bound's
  // column straight from its handler; false (rowMap_ untouched) when a
  // bound's column is missing, of another type or numbered otherwise.
  bool scanColumns(c4_Sequence& source);
  // Whether the row of seq at index passes the test.
  bool matchesRow(c4_Sequence& seq, int index);
  // Whether the bounds test the property: a cell change in any other
  // property cannot change which rows pass.
  bool testsProperty(int propId) const;
  // The source row x as a cell change is about to make it, for judging
  // it and for passing it on to dependents before the change is made.
  c4_RowCursor rowAfterCellChange(const c4_ChangeNote& note);

  c4_RowValue lowRow_;
  c4_RowValue highRow_;
  std::vector<Bound> low_;
  std::vector<Bound> high_;
  std::vector<uint8_t> propFlags_;  // Flags per property id
  // The row rowAfterCellChange made; it lives until the next change, so
  // that the notes carrying it stay valid while they are delivered.
  std::unique_ptr<c4_RowValue> noteRow_;
};

// A new filter of source; its caller wraps it in a view.
c4_Sequence* createFilter(c4_Sequence& source, const c4_RowCursor& low,
                          const c4_RowCursor& high);

#endif  // DORVANE_VIEWS_FILTER_SEQ_H_
