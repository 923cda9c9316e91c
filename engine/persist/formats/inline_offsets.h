// c4_InlineOffsets: where each row's inline value lies in the data column
// of a bytes column (c4_FormatB). Row i's value is the bytes
// [start(i), start(i) + length(i)) of data, start(0) = 0 and start(i + 1) =
// start(i) + length(i); total() is the sum of all lengths, which is data's
// size.
//
// The sums are kept in one of three forms, cheapest first:
//   sparse  only the rows whose length is not 0, in ascending order, each
//           with its start. A table with many empty cells costs nothing
//           for them; with no such row at all this is the empty form. A
//           change that would leave more than an eighth of the rows
//           non-empty turns it into a vector;
//   stored  the lengths are those of the sizes column as loaded from the
//           datafile, read in place. One checkpoint per kBlockRows rows
//           holds the sum of the lengths before its block; a row's start
//           is its block's checkpoint plus the lengths before it within
//           the block. The checkpoints come from one pass over the sizes'
//           bytes, decoded per width without a call per row, which also
//           checks that the lengths are sound. The last row looked up is
//           remembered, so reading rows in order costs one length each;
//   vector  rows + 1 running sums in memory.
// The first change of lengths turns a stored form into a sparse one when
// few rows are non-empty (blocks whose checkpoints show no bytes are
// passed over), else into a vector (one pass over the rows); a vector
// whose total drops to 0 becomes the empty form, and one that takes at
// least as many rows as it has, leaving few non-empty, turns sparse.
//
// Invariants: rowCount() >= 0; starts never decrease; total() is 0 exactly
// when the form is the empty one or a vector of zeros; in the sparse form
// the entries have ascending rows below rowCount(), lengths above 0, and
// starts that are the sums of the lengths before them; in the stored
// form the sizes column is not changed by anyone and holds rowCount()
// lengths that add up to total(); in the vector form the vector has
// rowCount() + 1 entries, the first 0 and the last total(). Every change
// checks the parts of this that cost O(1); isSound() checks all of it but
// the stored lengths themselves (useStored checked those).
//
// Row arguments are not checked: callers keep them in range.

#ifndef DORVANE_PERSIST_FORMATS_INLINE_OFFSETS_H_
#define DORVANE_PERSIST_FORMATS_INLINE_OFFSETS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_buf.h"

class c4_ColOfInts;

class c4_InlineOffsets {
 public:
  static constexpr int kBlockBits = 6;
  static constexpr int kBlockRows = 1 << kBlockBits;  // rows per checkpoint

  // Where a row's value lies in data.
  struct Span {
    int start;
    int length;
  };

  // A row whose length changes by diff; lists of them go in ascending
  // row order.
  struct Change {
    int row;
    int diff;
  };

  // count consecutive rows of length bytes each.
  struct Run {
    int length;
    int count;
  };

  c4_InlineOffsets();

  // --- Forms ---

  // rows empty values.
  void reset(int rows);
  // The lengths of sizes, a column of rows items (setRows done), which
  // must add up to total > 0. False, leaving rows empty values, when they
  // cannot: a width of 0 or above 32 bits, a negative length, or a sum
  // other than total. sizes must stay unchanged while this form is used.
  bool useStored(c4_ColOfInts& sizes, int rows, int total);
  // Takes rows + 1 running sums as they are (first 0, never decreasing).
  void useVector(std::vector<int32_t> sums);
  // Turns any form into the vector form.
  void materialize();
  // Turns a stored form into a sparse one, or a vector when many rows are
  // non-empty, so that the sizes column is no longer read; other forms
  // stay as they are.
  void leaveStored();

  bool isEmptyForm() const {
    return form_ == Form::kSparse && entries_.empty();
  }
  bool isSparseForm() const { return form_ == Form::kSparse; }
  bool isStoredForm() const { return form_ == Form::kStored; }

  int rowCount() const { return rows_; }
  int total() const { return total_; }
  // Whether the invariants above hold: one pass over the entries, the
  // sums or the checkpoints.
  bool isSound() const;

  // The value of row, 0 <= row < rowCount().
  Span span(int row);
  // Where row's value starts, 0 <= row <= rowCount() (total() for
  // rowCount()).
  int startOf(int row);
  // The first row at or after row whose length is not 0, or rowCount()
  // when there is none: a logarithmic search in the sparse and vector
  // forms, at most two blocks decoded in the stored form.
  int nextNonEmpty(int row);
  // Calls visit(row, length) for every row whose length is not 0, in
  // ascending order, after leaving a stored form: one pass over the
  // entries or the sums.
  template <typename Visit>
  void forEachNonEmpty(Visit visit);

  // --- Changes ---

  // Opens count rows at row, each of length bytes.
  void insertRows(int row, int length, int count);
  // Opens the runs' rows at row, in order, in one pass over the rows
  // after them.
  void insertRuns(int row, const std::vector<Run>& runs);
  void insertRuns(int row, const Run* runs, size_t count);
  // Removes rows [row, row + count) and returns the bytes they held.
  Span removeRows(int row, int count);
  // Adds empty rows at the end up to rows in all.
  void extendTo(int rows);
  // The length of row changes by diff.
  void changeLength(int row, int diff);
  // The lengths of the listed rows (ascending, distinct) change; one pass
  // over the rows from the first one listed.
  void applyChanges(const std::vector<Change>& changes);

 private:
  enum class Form { kSparse, kStored, kVector };

  // A non-empty row of the sparse form.
  struct Entry {
    int row;
    int start;
    int length;
  };

  // The sizes' bytes read at one width: decode turns count lengths that
  // start at bytes into out; scan sums whole blocks (see the .cpp).
  struct Codec {
    void (*decode)(const uint8_t* bytes, int count, int32_t* out);
    bool (*scan)(const uint8_t* bytes, int blocks, int64_t& sum,
                 int32_t* checkpoints);
  };
  static Codec codecFor(int width, bool flipped);

  bool scanStored(int total);

  // Sparse form. Whether count non-empty rows of rows in all may be kept
  // sparse.
  static bool sparseFits(size_t count, int64_t rows);
  // Index of the first entry whose row is at least row.
  size_t entryAt(int row) const;
  void insertSparse(int row, const Run* runs, size_t count, int rows,
                    int64_t added);
  Span removeSparse(int row, int count);
  void changeSparse(int row, int diff);
  void applySparse(const std::vector<Change>& changes);
  // Turns the vector form sparse when its non-empty rows and nonEmpty more
  // fit the sparse form among rows in all: an insert of at least as many
  // rows as there are (a view grown by many empty rows) then costs
  // nothing per row.
  void leaveVector(int64_t nonEmpty, int64_t rows);
  // The entries of a stored form, or false when there are too many.
  bool collectStored(std::vector<Entry>& entries);

  // Decodes the lengths of rows [first, first + count) of one block into
  // out; false when the sizes' bytes cannot be read.
  bool decodeBlock(int first, int count, int32_t* out);
  int blockSum(int first, int count);
  void forgetStored();
  void shiftFrom(size_t at, int64_t diff);
  // The total changed by diff; a total of 0 returns to the empty form.
  void settleTotal(int64_t diff);
  // The invariants at the ends of the form: what every change checks.
  bool endsHold() const;
  bool sparseIsSound() const;
  bool storedIsSound() const;
  bool vectorIsSound() const;

  Form form_;
  int rows_;
  int total_;
  std::vector<Entry> entries_;  // sparse form
  std::vector<int32_t> sums_;   // vector form: rows + 1 running sums

  // Stored form.
  c4_ColOfInts* sizes_;
  Codec codec_;
  int width_;
  std::vector<int32_t> checkpoints_;  // sum before each block
  c4_ByteBuf scratch_;                // a block's bytes across a boundary
  // The last row looked up in the stored form, or -1.
  int lastRow_;
  Span last_;
};

template <typename Visit>
void c4_InlineOffsets::forEachNonEmpty(Visit visit) {
  leaveStored();
  if (form_ == Form::kSparse) {
    for (const Entry& entry : entries_) visit(entry.row, entry.length);
    return;
  }
  for (int row = 0; row < rows_; ++row) {
    const int length = sums_[size_t(row) + 1] - sums_[size_t(row)];
    if (length != 0) visit(row, length);
  }
}

#endif  // DORVANE_PERSIST_FORMATS_INLINE_OFFSETS_H_
