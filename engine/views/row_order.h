// c4_RowOrder: the order of a sorted view, as a comparison of two rows of
// its source, column by column in the source's column order. Columns
// whose property is marked descending compare in reverse; rows equal in
// every column order by row index, so the order is total and a sort by it
// is stable.
//
// Values are compared where they lie (no copies beyond the one value of
// at most 8 bytes that a column may hand out in a scratch area).
//
// sortRows() sorts a whole source level by level. It reads the first
// column of every row once into 64-bit words that order as the values do
// (a number is one exact word; a text gives its first 16 case-folded
// characters) and sorts (words, row) entries, which lie side by side in
// memory, so most comparisons of a large sort are one or two integer
// comparisons. Each run of entries with equal words is then ordered by
// the next column the same way, reading its words only for the rows of
// the run; a run whose words do not prove its values equal (long texts)
// and a column that gives no words compare values.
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

  // Whether source row a orders before source row b. Raises *width to the
  // index of the column that decided, or to the column count when every
  // column compared equal.
  bool less(int a, int b, int* width) { return lessFrom(0, a, b, width); }

  // Replaces rows by all rows of the source (0..rowCount-1) in order,
  // raising *width as less() does.
  void sortRows(int rowCount, std::vector<int32_t>& rows, int* width);

 private:
  struct Column {
    c4_Handler* handler;
    c4_Sequence* owner;
    bool sameRows;  // the owner numbers rows as the source does
    bool descending;
    c4_ByteBuf value;  // the right-hand value, copied when small
  };
  // An entry of a sort: a row and the key words of one of its columns.
  struct KeyedRow {
    uint64_t words[2];
    int32_t row;
  };

  bool lessFrom(int first, int a, int b, int* width);
  int rowIn(const Column& column, int row) const;
  // The ordering of column's values of rows a and b, without direction.
  int compareColumn(Column& column, int a, int b);
  // Writes column's key words for row into words (both of them).
  void keyWords(Column& column, int row, uint64_t* words);
  // Orders the n entries, which are in row order and equal in the columns
  // before column; scratch has room for n entries.
  void sortLevel(KeyedRow* entries, KeyedRow* scratch, int n, int column,
                 int* width);
  // Orders each run of entries with equal words after a sort on column.
  void sortRuns(KeyedRow* entries, KeyedRow* scratch, int n, int column,
                int* width);

  c4_Sequence& source_;
  std::vector<Column> columns_;
};

#endif  // DORVANE_VIEWS_ROW_ORDER_H_
