// c4_RowOrder: the order of a sorted view, as a comparison of two rows of
// its source, column by column in the source's column order. Columns
// whose property is marked descending compare in reverse; rows equal in
// every column order by row index, so the order is total and a sort by it
// is stable.
//
// Values are compared where they lie (no copies beyond the one value of
// at most 8 bytes that a column may hand out in a scratch area). For a
// whole sort, prepareKeys() first reads the first column of every row
// into an array of 64-bit keys that order as the values do (numbers, and
// the first 8 case-folded characters of texts), so that most comparisons
// of a large sort are one integer comparison.
//
// The comparison table holds the source's handlers: build a new order
// after the source's columns change.

#ifndef DORVANE_VIEWS_ROW_ORDER_H_
#define DORVANE_VIEWS_ROW_ORDER_H_

#include <cstdint>
#include <vector>

#include "core/byte_buf.h"

class c4_Handler;
class c4_Sequence;

class c4_RowOrder {
 public:
  // descendingIds holds a non-zero byte per descending property id.
  c4_RowOrder(c4_Sequence& source, const std::vector<uint8_t>& descendingIds);
  c4_RowOrder(const c4_RowOrder&) = delete;
  c4_RowOrder& operator=(const c4_RowOrder&) = delete;

  // Reads the first column's keys of rows 0..rowCount-1 (when its type
  // has keys).
  void prepareKeys(int rowCount);

  // Whether source row a orders before source row b. Raises *width to the
  // index of the column that decided, or to the column count when every
  // column compared equal.
  bool less(int a, int b, int* width);

 private:
  struct Column {
    c4_Handler* handler;
    c4_Sequence* owner;
    bool sameRows;  // the owner numbers rows as the source does
    bool descending;
    c4_ByteBuf value;  // the right-hand value, copied when small
  };

  int rowIn(const Column& column, int row) const;
  // The ordering of column's values of rows a and b, without direction.
  int compareColumn(Column& column, int a, int b);
  uint64_t keyOf(Column& column, int row);

  c4_Sequence& source_;
  std::vector<Column> columns_;
  std::vector<uint64_t> keys_;  // per row; empty without keys
  // The keys decide alone: a key order is exact for the value order.
  bool exactKeys_ = false;
};

#endif  // DORVANE_VIEWS_ROW_ORDER_H_
