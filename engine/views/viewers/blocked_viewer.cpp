// c4_BlockedViewer: the rows of a view's blocks as one flat view.

#include "views/viewers/blocked_viewer.h"

#include <algorithm>
#include <climits>

#include "core/row_value.h"
#include "views/viewers/source_cells.h"

namespace {

// A block above this many rows is split; below kJoinBelow (after a
// removal) it is joined with a neighbour.
constexpr int kSplitAbove = 1000;
constexpr int kJoinBelow = 500;
// A block of kBulkFrom rows or more first gives its tail away in pieces
// of kPieceRows rows.
constexpr int kBulkFrom = 2000;
constexpr int kPieceRows = 1001;
// Rows an appended-to block keeps when it is split.
constexpr int kAppendKeep = 999;

}  // namespace

c4_BlockedViewer::c4_BlockedViewer(const c4_ViewHandle& base)
    : c4_LayoutViewer(c4_BlockBase::prepare(base)), blocks_(base, layout()) {
  rescan();
}

// --- State ---

void c4_BlockedViewer::rescan() {
  dropCache(0);
  // Blocks holding too many rows give no rows at all.
  sound_ = offsets_.assign(blocks_.blockRows()) && blocks_.makeSound();
}

bool c4_BlockedViewer::resync() {
  rescan();
  return false;
}

bool c4_BlockedViewer::inStep(int first, int last) const {
  const int n = offsets_.blocks();
  if (blocks_.blockCount() != n || blocks_.separators().rowCount() != n - 1)
    return false;
  for (int b = std::max(first, 0); b <= std::min(last, n - 1); ++b) {
    if (blocks_.block(b).rowCount() != offsets_.rowsIn(b)) return false;
  }
  return true;
}

// --- Cells ---

const c4_ViewHandle* c4_BlockedViewer::cachedBlock(int row, int& inBlock) {
  if (row < 0 || row >= rowCount()) return nullptr;
  if (row < cache_.first || row >= cache_.limit) {
    const c4_BlockOffsets::Location at = offsets_.locate(row);
    int slot = at.block;
    int offset = at.row;
    int limit = offsets_.end(slot);
    if (limit == row) {
      // Separator `slot`: a range of its own, set again at the next read.
      offset = slot;
      slot = offsets_.blocks();
      limit = 0;
    }
    if (slot != cache_.slot) {
      cache_.slot = slot;
      cache_.view = blocks_.block(slot);
    }
    cache_.first = row - offset;
    cache_.limit = limit;
  }
  inBlock = row - cache_.first;
  return &cache_.view;
}

void c4_BlockedViewer::dropCache(int b) {
  if (cache_.slot < b) return;
  cache_.slot = -1;
  cache_.limit = -1;
  cache_.view = c4_ViewHandle();
}

bool c4_BlockedViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  int inBlock = 0;
  const c4_ViewHandle* block = cachedBlock(row, inBlock);
  return block != nullptr && readFrom(*block, inBlock, column, bytes);
}

bool c4_BlockedViewer::writeItem(int row, int column, const c4_ByteBuf& bytes) {
  if (!sound_) return false;
  int inBlock = 0;
  const c4_ViewHandle* block = cachedBlock(row, inBlock);
  return block != nullptr && writeTo(*block, inBlock, column, bytes);
}

// --- Moving rows between blocks ---

bool c4_BlockedViewer::splitBlock(int b, int keep, int pieces, int pieceRows) {
  dropCache(b);
  c4_ViewHandle source = blocks_.block(b);
  if (keep < 0 || source.rowCount() != keep + pieces * (pieceRows + 1))
    return false;
  if (!blocks_.insertBlocks(b + 1, pieces)) return false;
  c4_ViewHandle separators = blocks_.separators();
  if (!c4_BlockBase::insertEmpty(separators, b, pieces)) return false;
  // From the last piece back, so that rows leave the block at its end.
  for (int j = pieces - 1; j >= 0; --j) {
    const int separator = keep + j * (pieceRows + 1);
    if (!blocks_.moveRows(source, separator + 1, pieceRows,
                          blocks_.block(b + 1 + j), 0) ||
        !blocks_.exchangeRows(source, separator, separators, b + j) ||
        !c4_BlockBase::removeRows(source, separator, 1))
      return false;
    rowsMoved_ += pieceRows + 1;
  }
  offsets_.split(b, keep, pieces, pieceRows);
  return true;
}

bool c4_BlockedViewer::mergeBlocks(int b) {
  dropCache(b);
  c4_ViewHandle target = blocks_.block(b);
  c4_ViewHandle next = blocks_.block(b + 1);
  const int moving = 1 + next.rowCount();
  if (!blocks_.moveRows(blocks_.separators(), b, 1, target, -1) ||
      !blocks_.moveRows(next, 0, -1, target, -1) ||
      !blocks_.removeBlocks(b + 1, 1))
    return false;
  rowsMoved_ += moving;
  offsets_.merge(b);
  return true;
}

// --- Inserting ---

bool c4_BlockedViewer::addRows(int pos, const c4_RowCursor& row, int count) {
  const int rows = rowCount();
  if (!sound_ || pos < 0 || pos > rows || count < 0 || count > INT_MAX - rows)
    return false;
  if (count == 0) return true;
  // A copy first unless the row is detached: it may be one of this view's.
  const c4_RowCursor& values =
      c4_SourceCells::rowForSubview(layout(), row, rowCopy_);
  const c4_BlockOffsets::Location at = offsets_.locate(pos);
  if (!inStep(at.block, at.block)) return resync();
  dropCache(at.block);
  c4_ViewHandle block = blocks_.block(at.block);
  // Refused whole when the rows do not fit: nothing changed.
  if (!block.insertAt(at.row, values, count)) return false;
  if (block.rowCount() != offsets_.rowsIn(at.block) + count) return resync();
  offsets_.shiftFrom(at.block, count);
  return balanceAfterInsert(at.block, pos == rows) || resync();
}

bool c4_BlockedViewer::balanceAfterInsert(int b, bool atEnd) {
  int rows = offsets_.rowsIn(b);
  if (rows >= kBulkFrom) {
    const int pieces = (rows - kBulkFrom) / (kPieceRows + 1) + 1;
    const int keep = rows - pieces * (kPieceRows + 1);
    if (!splitBlock(b, keep, pieces, kPieceRows)) return false;
    rows = keep;
  }
  if (rows <= kSplitAbove) return true;
  const int keep = atEnd ? kAppendKeep : rows / 2;
  return splitBlock(b, keep, 1, rows - keep - 1);
}

// --- Removing ---

bool c4_BlockedViewer::dropRows(int pos, int count) {
  if (!sound_ || pos < 0 || count < 0 || count > rowCount() - pos) return false;
  if (count == 0) return true;
  const c4_BlockOffsets::Location at = offsets_.locate(pos);
  const int last = offsets_.locate(pos + count - 1).block;
  // The removal may join the blocks on either side of the range.
  if (!inStep(at.block - 1, last + 1)) return resync();
  dropCache(at.block);
  if (!removeRange(at.block, at.row, count) || !balanceAfterRemove(at.block))
    return resync();
  return true;
}

bool c4_BlockedViewer::removeRange(int b, int row, int count) {
  int left = count;
  int over = row + count - offsets_.rowsIn(b);
  if (over > 0) {
    // Whole blocks inside the range go with the separators before them.
    int whole = 0;
    while (b + whole + 1 < offsets_.blocks()) {
      const int next = b + whole + 1;
      const int d = offsets_.end(next) - offsets_.end(next - 1);
      if (over < d) break;
      over -= d;
      left -= d;
      ++whole;
    }
    if (whole > 0 && !dropWholeBlocks(b, whole)) return false;
    if (over > 1 && !trimNextBlock(b, over - 1, left)) return false;
    // A range still ending past block b takes separator b with it.
    if (offsets_.rowsIn(b) < row + left && !mergeBlocks(b)) return false;
  }
  if (left > 0) {
    if (!c4_BlockBase::removeRows(blocks_.block(b), row, left)) return false;
    offsets_.shiftFrom(b, -left);
  }
  return true;
}

bool c4_BlockedViewer::dropWholeBlocks(int b, int count) {
  if (!c4_BlockBase::removeRows(blocks_.separators(), b, count) ||
      !blocks_.removeBlocks(b + 1, count))
    return false;
  offsets_.dropBlocks(b, count);
  return true;
}

bool c4_BlockedViewer::trimNextBlock(int b, int rows, int& left) {
  if (b + 1 >= offsets_.blocks()) return false;
  c4_ViewHandle next = blocks_.block(b + 1);
  if (!c4_BlockBase::removeRows(next, 0, rows)) return false;
  left -= rows;
  offsets_.shiftFrom(b + 1, -rows);
  if (offsets_.rowsIn(b + 1) <= kJoinBelow) return true;
  c4_ViewHandle separators = blocks_.separators();
  if (!c4_BlockBase::removeRows(separators, b, 1) ||
      !blocks_.moveRows(next, 0, 1, separators, b))
    return false;
  ++rowsMoved_;
  left -= 1;
  offsets_.shiftFrom(b + 1, -1);
  return true;
}

bool c4_BlockedViewer::balanceAfterRemove(int b) {
  if (offsets_.rowsIn(b) < kJoinBelow) {
    // Joined with the block before it, or for block 0 the one after it.
    if (b > 0) --b;
    if (b + 1 < offsets_.blocks() && !mergeBlocks(b)) return false;
  }
  const int rows = offsets_.rowsIn(b);
  if (rows <= kSplitAbove) return true;
  return splitBlock(b, rows / 2, 1, rows - rows / 2 - 1);
}
