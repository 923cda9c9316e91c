// c4_ColumnAppend: rows appended to a table column by column.
//
// A table that stores its own rows, and that no derived view follows (it
// would miss the change), can take many rows at once: its row count grows
// first, then each column takes the new rows' values in batches
// (c4_Handler::insertBatch), so that it opens room once per batch and no
// row is assembled. Columns given no values take their default in every
// new row when the append finishes.

#ifndef DORVANE_CORE_COLUMN_APPEND_H_
#define DORVANE_CORE_COLUMN_APPEND_H_

#include <vector>

class c4_Sequence;

class c4_ColumnAppend {
 public:
  // Most rows per batch handed to a column: the batch's copy of the
  // values stays small.
  static constexpr int kBatchRows = 4096;

  // Whether rows takes appends this way.
  static bool fits(c4_Sequence& rows);

  // Adds count rows at the end of rows (which fits); every column must be
  // given its values (below) or left to finish().
  c4_ColumnAppend(c4_Sequence& rows, int count);
  c4_ColumnAppend(const c4_ColumnAppend&) = delete;
  c4_ColumnAppend& operator=(const c4_ColumnAppend&) = delete;

  // The first new row.
  int start() const { return start_; }
  int count() const { return count_; }

  // Marks column as given: its caller inserted the new rows' values.
  void given(int column);
  // Inserts the new rows' values of column: count() values of size bytes
  // each, back to back at values.
  void insertFixed(int column, const void* values, int size);
  // Gives every column not given its default in the new rows.
  void finish();

 private:
  c4_Sequence& rows_;
  int start_;
  int count_;
  std::vector<bool> given_;
};

#endif  // DORVANE_CORE_COLUMN_APPEND_H_
