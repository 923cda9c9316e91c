// Test support for blocked, ordered and indexed views.

#include "testing/organised_view_fixtures.h"

#include "core/cell_ref.h"

namespace {

// Each row of base holds one block in its "_B" subview.
c4_ViewHandle blockOf(const c4_ViewHandle& base, int slot) {
  return base.cell(slot, c4_ViewProp("_B")).asView();
}

}  // namespace

std::vector<int> blockSizesOf(const c4_ViewHandle& base) {
  std::vector<int> sizes;
  for (int slot = 0; slot < base.rowCount(); ++slot)
    sizes.push_back(blockOf(base, slot).rowCount());
  return sizes;
}

void fillBlocks(c4_ViewHandle base, const c4_Prop& prop,
                const std::vector<int>& sizes) {
  const int blocks = static_cast<int>(sizes.size());
  // One row more than there are blocks: the last row's "_B" holds the separators, one fewer than
  // the blocks.
  base.setRowCount(blocks + 1);
  c4_ViewHandle separators = blockOf(base, blocks);
  separators.setRowCount(blocks - 1);
  // next counts through blocks and separators in turn: sizes {2,1} put 0 and 1 in block 0, 2 in
  // separator 0 and 3 in block 1.
  int next = 0;
  for (int b = 0; b < blocks; ++b) {
    c4_ViewHandle block = blockOf(base, b);
    block.setRowCount(sizes[static_cast<size_t>(b)]);
    for (int r = 0; r < block.rowCount(); ++r)
      block.cell(r, prop).setInt(next++);
    if (b + 1 < blocks) separators.cell(b, prop).setInt(next++);
  }
}
