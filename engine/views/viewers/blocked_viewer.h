// c4_BlockedViewer: a long table held as blocks of about a thousand rows,
// shown as one flat view (c4_ViewHandle::blocked). The base view holds
// the blocks in its subview property "_B" and, in its last row, the
// separators (block_base.h); the flat view shows block 0's rows,
// separator 0, block 1's rows, ..., the last block's rows. A separator is
// a data row kept apart so that blocks are split and joined by moving
// rows between neighbouring subviews, so inserting or removing rows
// moves at most a few blocks' rows, never the whole table.
//
// Organisation, for the changes made through the view:
// - An insert goes into the block that holds the position (a separator's
//   position: the end of the block before it). A block of 2000 rows or
//   more first gives its tail away in pieces of 1001 rows, each after a
//   separator; then a block of more than 1000 rows is split in halves, or
//   after 999 rows when the rows were appended, so that appending fills
//   blocks of 999 rows.
// - A removal drops whole blocks (with their separators) that the range
//   covers, trims the next block, which gives up its first row as the new
//   separator while it keeps more than 500 rows, and joins blocks
//   otherwise; a block left below 500 rows is joined with a neighbour and
//   a joined block above 1000 rows split in halves.
// The positions of the separators are read from the blocks' sizes when
// the view is made (block_offsets.h); consecutive reads within one block
// reuse that block without locating it again.
//
// Block views live in datafiles that anyone can write, so the viewer
// trusts nothing it reads:
// - A base without a subview column "_B" gives a view without columns or
//   rows; a base with that column and fewer than 2 rows is given an empty
//   block and the separators row. The columns are those of block 0.
// - Blocks whose rows would pass INT_MAX with the separators give a view
//   without rows.
// - The view takes changes only while the blocks are sound: every block
//   and the separators are tables with exactly block 0's columns and
//   there are exactly blocks - 1 separators. Otherwise (blocks with other
//   properties, missing separators, a base that is not a table) the rows
//   can be read but every write, insert and removal is refused. Missing
//   separators and properties a block lacks read as default values.
// - Empty and very large blocks are taken as they are; a block of any
//   size is split in one pass over its rows.
// - Before a change, the blocks it touches are compared with the
//   positions the view keeps. When the base was changed behind the
//   view's back, the view reads the blocks' sizes again and refuses that
//   change; the next change goes ahead on the new sizes. A change that
//   fails half-way (a block changed underneath) does the same.
// Every read and move is checked against the current rows of the views
// involved, so a view whose base changed underneath reads defaults where
// its rows are gone and never reaches past a block.

#ifndef DORVANE_VIEWS_VIEWERS_BLOCKED_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_BLOCKED_VIEWER_H_

#include <cstdint>
#include <optional>

#include "core/row_value.h"
#include "core/view_handle.h"
#include "views/viewers/block_base.h"
#include "views/viewers/block_offsets.h"
#include "views/viewers/layout_viewer.h"

class c4_BlockedViewer : public c4_LayoutViewer {
 public:
  explicit c4_BlockedViewer(const c4_ViewHandle& base);

  int rowCount() override { return offsets_.rowCount(); }
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;
  // Inserts count copies of row (its values for the view's columns).
  bool addRows(int pos, const c4_RowCursor& row, int count) override;
  bool dropRows(int pos, int count) override;

  // Whether the blocks were found sound, so that the view takes changes.
  bool takesChanges() const { return sound_; }
  // The rows moved from one subview to another so far: the cost of
  // splitting and joining blocks. For tests and diagnostics.
  int64_t rowsMoved() const { return rowsMoved_; }

 private:
  // The subview that served the last read or write: rows
  // [first, limit) of the view are its rows from 0 on.
  struct RowCache {
    int first = -1;
    int limit = -1;
    int slot = -1;  // its row in the base; -1: none
    c4_ViewHandle view;
  };

  // Reads the blocks' sizes and checks whether they are sound.
  void rescan();
  // rescan(), for a change found out of step or failing half-way: false.
  bool resync();
  // Whether the base still has the blocks, the separators and, for the
  // blocks first..last, the sizes the offsets give.
  bool inStep(int first, int last) const;

  // The subview holding row, with the row's index in it in inBlock; null
  // when row lies outside the view.
  const c4_ViewHandle* cachedBlock(int row, int& inBlock);
  // Forgets the cached subview when it is block b or a later one.
  void dropCache(int b);

  // Block b keeps `keep` rows; the rest become `pieces` new blocks of
  // pieceRows rows after it, each after a separator from block b.
  bool splitBlock(int b, int keep, int pieces, int pieceRows);
  // Separator b and block b + 1 join the end of block b.
  bool mergeBlocks(int b);
  // Blocks b + 1 .. b + count leave with the separators before them.
  bool dropWholeBlocks(int b, int count);
  // Removes the first `rows` rows of block b + 1 from a range that also
  // covers separator b, and moves its next row into separator b's place
  // when the block keeps more than the minimum; left counts down.
  bool trimNextBlock(int b, int rows, int& left);
  bool balanceAfterInsert(int b, bool atEnd);
  bool removeRange(int b, int row, int count);
  bool balanceAfterRemove(int b);

  c4_BlockBase blocks_;
  c4_BlockOffsets offsets_;
  RowCache cache_;
  // The row being inserted, copied (source_cells.h).
  std::optional<c4_RowValue> rowCopy_;
  bool sound_ = false;
  int64_t rowsMoved_ = 0;
};

#endif  // DORVANE_VIEWS_VIEWERS_BLOCKED_VIEWER_H_
