// c4_BlockOffsets: where the rows of a blocked view (blocked_viewer.h)
// lie. The view shows block 0's rows, separator 0, block 1's rows,
// separator 1, ..., the last block's rows; entry i is the position of
// separator i, and the last entry the view's row count, so entry i is the
// number of rows in blocks 0..i plus i.
//
// It is plain bookkeeping over 32-bit positions: callers keep the entries
// in step with the blocks they change and every position below INT_MAX.

#ifndef DORVANE_VIEWS_VIEWERS_BLOCK_OFFSETS_H_
#define DORVANE_VIEWS_VIEWERS_BLOCK_OFFSETS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

class c4_BlockOffsets {
 public:
  // A row of the view: its block, and its row within the block (a
  // separator is the row just past the end of the block before it).
  struct Location {
    int block;
    int row;
  };

  // The offsets of blocks holding the given numbers of rows; false, with
  // no blocks, when they hold more than INT_MAX rows with the separators.
  bool assign(const std::vector<int64_t>& blockRows);
  void clear() { ends_.clear(); }

  int blocks() const { return static_cast<int>(ends_.size()); }
  int rowCount() const { return ends_.empty() ? 0 : ends_.back(); }
  // The position just past block b's last row: separator b's position,
  // or the row count for the last block.
  int end(int b) const { return ends_[static_cast<size_t>(b)]; }
  // The position of block b's first row.
  int start(int b) const { return b == 0 ? 0 : end(b - 1) + 1; }
  int rowsIn(int b) const { return end(b) - start(b); }

  // The block holding row (0 <= row <= rowCount()): the first block whose
  // end is not below row. Bisection.
  Location locate(int row) const;

  // Adds delta to the ends of blocks b and later (rows inserted into or
  // removed from block b).
  void shiftFrom(int b, int delta);
  // Block b gives its rows from keep on to `pieces` new blocks after it,
  // each preceded by a separator taken from block b and holding
  // pieceRows rows.
  void split(int b, int keep, int pieces, int pieceRows);
  // Blocks b + 1 .. b + count leave, with the separators before them.
  void dropBlocks(int b, int count);
  // Separator b and block b + 1 join block b.
  void merge(int b);

 private:
  std::vector<int32_t> ends_;
};

#endif  // DORVANE_VIEWS_VIEWERS_BLOCK_OFFSETS_H_
