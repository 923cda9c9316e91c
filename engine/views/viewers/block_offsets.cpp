// c4_BlockOffsets: positions of a blocked view's separators.

#include "views/viewers/block_offsets.h"

#include <climits>

bool c4_BlockOffsets::assign(const std::vector<int64_t>& blockRows) {
  ends_.clear();
  int64_t total = 0;
  for (size_t i = 0; i < blockRows.size(); ++i) {
    // Every block after the first adds one row for the separator before it, so {3, 0, 2} gives
    // ends 3, 4, 7.
    total += blockRows[i] + (i > 0 ? 1 : 0);
    if (blockRows[i] < 0 || total > INT_MAX) {
      ends_.clear();
      return false;
    }
    ends_.push_back(static_cast<int32_t>(total));
  }
  return true;
}

c4_BlockOffsets::Location c4_BlockOffsets::locate(int row) const {
  int low = 0;
  int high = blocks() - 1;
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (end(mid) < row) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // A separator row lands in the block before it, at row rowsIn(block).
  return Location{high, row - start(high)};
}

void c4_BlockOffsets::shiftFrom(int b, int delta) {
  for (size_t i = static_cast<size_t>(b); i < ends_.size(); ++i)
    ends_[i] += delta;
}

void c4_BlockOffsets::split(int b, int keep, int pieces, int pieceRows) {
  std::vector<int32_t> separators;
  const int first = start(b) + keep;
  for (int j = 0; j < pieces; ++j)
    separators.push_back(first + j * (pieceRows + 1));
  ends_.insert(ends_.begin() + b, separators.begin(), separators.end());
}

void c4_BlockOffsets::dropBlocks(int b, int count) {
  const int removed = end(b + count) - end(b);
  // The shift comes first, while the indices still refer to the old blocks; removed counts the
  // dropped rows plus their separators.
  shiftFrom(b + count + 1, -removed);
  ends_.erase(ends_.begin() + b + 1, ends_.begin() + b + 1 + count);
}

// Once ends[b] is erased, block b ends where block b + 1 did.
void c4_BlockOffsets::merge(int b) { ends_.erase(ends_.begin() + b); }
