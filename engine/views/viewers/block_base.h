// c4_BlockBase: the view that holds a blocked view's rows (blocked_viewer.h)
// and the blocks in it. Its subview property "_B" holds, in rows
// 0 .. n-1, the blocks, and in the last row, n, the separators: the rows
// that lie between two blocks, separator i after block i.
//
// Block views are kept in datafiles that anyone can write, so nothing
// about them is taken on trust: a block is reached only through a row
// that exists and a column that is a subview column (anything else is an
// empty view), and moves between blocks first check that both are tables
// holding their own rows with the blocked view's columns.

#ifndef DORVANE_VIEWS_VIEWERS_BLOCK_BASE_H_
#define DORVANE_VIEWS_VIEWERS_BLOCK_BASE_H_

#include <cstdint>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"

class c4_BlockBase {
 public:
  // Gives a base that has the subview column "_B" but fewer than 2 rows
  // one empty block and the separators row, and returns the blocked
  // view's columns: those of block 0 (none when base lacks the column).
  static c4_ViewHandle prepare(c4_ViewHandle base);

  // The blocks of base, whose columns are layout.
  c4_BlockBase(const c4_ViewHandle& base, const c4_ViewHandle& layout);

  // Whether base has the subview column "_B" and at least one block.
  bool hasBlocks() const;
  // n: the rows of base but the separators row (0 without blocks).
  int blockCount() const;
  // Block slot, or the separators for slot n; an empty view for any slot
  // base does not hold.
  c4_ViewHandle block(int slot) const;
  c4_ViewHandle separators() const { return block(blockCount()); }
  // The row count of each block; empty without blocks.
  std::vector<int64_t> blockRows() const;
  // Gives empty tables without columns among the blocks the blocked
  // view's columns, then tells whether every block and the separators
  // hold their own rows with those columns, base holds its own rows, and
  // there is a separator between each two blocks and no other.
  bool makeSound() const;

  // --- Changes; each false, with nothing changed, when refused ---

  // count new empty blocks before slot.
  bool insertBlocks(int slot, int count);
  // Removes count blocks from slot on, with their rows.
  bool removeBlocks(int slot, int count);
  // Moves count rows from `from` of source to dest before pos (at its end
  // when pos is negative), subviews without copying.
  bool moveRows(c4_ViewHandle source, int from, int count, c4_ViewHandle dest,
                int pos) const;
  // Exchanges row a of one table with row b of another; both must fit
  // the layout.
  bool exchangeRows(c4_ViewHandle one, int a, c4_ViewHandle other, int b) const;
  // Inserts count default rows (false when the view does not take them).
  static bool insertEmpty(c4_ViewHandle view, int pos, int count);
  // Removes rows [pos, pos + count) when they exist.
  static bool removeRows(c4_ViewHandle view, int pos, int count);

 private:
  // Whether view is a table holding its own rows with layout's columns.
  bool fitsLayout(const c4_ViewHandle& view) const;
  // Gives an empty table without columns the layout's columns.
  void adoptLayout(c4_ViewHandle view) const;

  c4_ViewHandle base_;
  c4_ViewHandle layout_;
  c4_ViewProp blockProp_;
};

#endif  // DORVANE_VIEWS_VIEWERS_BLOCK_BASE_H_
