// c4_BlockBase: checked access to the blocks of a blocked view's base.

#include "views/viewers/block_base.h"

#include "core/cell_ref.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/row_value.h"
#include "core/sequence.h"

namespace {

// The subview column that holds the blocks, in rows 0 .. n-1, and the separators, in row n.
const char kBlockName[] = "_B";

// The table behind view when it holds its own rows.
c4_HandlerSeq* tableOf(const c4_ViewHandle& view) {
  // Views whose sequence is not a c4_HandlerSeq, and tables that do not store their own rows, both
  // give null, so callers reject them.
  auto* table = dynamic_cast<c4_HandlerSeq*>(view.sequence());
  return table != nullptr && table->storesRows() ? table : nullptr;
}

bool hasBlockColumn(const c4_ViewHandle& base, const c4_Prop& blockProp) {
  const int column = base.sequence()->findColumn(blockProp.propId());
  // findColumn gives a negative index when the column is missing; the type code must also be 'V',
  // the subview type.
  return column >= 0 && base.nthProperty(column).typeCode() == 'V';
}

}  // namespace

c4_ViewHandle c4_BlockBase::prepare(c4_ViewHandle base) {
  const c4_ViewProp blockProp(kBlockName);
  if (!hasBlockColumn(base, blockProp)) return c4_ViewHandle();
  // Gives block 0 and the separators row, so block(0) below always finds a row.
  if (base.rowCount() < 2) base.setRowCount(2);
  // The layout is left empty because only block 0's columns are read here.
  return c4_BlockBase(base, c4_ViewHandle()).block(0).clone();
}

c4_BlockBase::c4_BlockBase(const c4_ViewHandle& base,
                           const c4_ViewHandle& layout)
    : base_(base), layout_(layout), blockProp_(kBlockName) {}

bool c4_BlockBase::hasBlocks() const { return blockCount() > 0; }

int c4_BlockBase::blockCount() const {
  if (!hasBlockColumn(base_, blockProp_)) return 0;
  const int rows = base_.rowCount();
  // The last row is the separators, so one row means no blocks: 3 rows give 2 blocks.
  return rows > 1 ? rows - 1 : 0;
}

c4_ViewHandle c4_BlockBase::block(int slot) const {
  // Slot n is allowed and gives the separators row.
  if (slot < 0 || slot >= base_.rowCount()) return c4_ViewHandle();
  // An empty view unless the column is a subview column.
  return c4_CellRef(base_.row(slot), blockProp_).asView();
}

std::vector<int64_t> c4_BlockBase::blockRows() const {
  std::vector<int64_t> rows;
  const int n = blockCount();
  for (int i = 0; i < n; ++i) rows.push_back(block(i).rowCount());
  return rows;
}

bool c4_BlockBase::makeSound() const {
  const int n = blockCount();
  // The base itself must also be a table that stores its rows.
  if (n == 0 || tableOf(base_) == nullptr) return false;
  // i reaches n so that the separators are checked along with the blocks.
  for (int i = 0; i <= n; ++i) {
    const c4_ViewHandle view = block(i);
    // Adopting before the check lets new, untouched empty blocks pass.
    adoptLayout(view);
    if (!fitsLayout(view)) return false;
  }
  // n blocks need exactly n - 1 separators: 3 blocks, 2 separators.
  return separators().rowCount() == n - 1;
}

bool c4_BlockBase::insertBlocks(int slot, int count) {
  // slot may equal blockCount; rows inserted there go before the separators row, so it stays last.
  if (slot < 0 || slot > blockCount()) return false;
  if (!insertEmpty(base_, slot, count)) return false;
  // New blocks start with no columns and take the layout's columns here.
  for (int i = slot; i < slot + count; ++i) adoptLayout(block(i));
  return true;
}

bool c4_BlockBase::removeBlocks(int slot, int count) {
  // The bound keeps the separators row (row n) from being removed.
  if (slot < 0 || slot + count > blockCount()) return false;
  return removeRows(base_, slot, count);
}

bool c4_BlockBase::moveRows(c4_ViewHandle source, int from, int count,
                            c4_ViewHandle dest, int pos) const {
  if (!fitsLayout(source) || !fitsLayout(dest)) return false;
  return source.relocateRows(from, count, dest, pos);
}

bool c4_BlockBase::exchangeRows(c4_ViewHandle one, int a, c4_ViewHandle other,
                                int b) const {
  if (!fitsLayout(one) || !fitsLayout(other)) return false;
  // The table call below does no bounds checks of its own.
  if (a < 0 || a >= one.rowCount() || b < 0 || b >= other.rowCount())
    return false;
  tableOf(one)->exchangeRows(a, *tableOf(other), b);
  return true;
}

bool c4_BlockBase::insertEmpty(c4_ViewHandle view, int pos, int count) {
  const int rows = view.rowCount();
  if (pos < 0 || pos > rows || count < 0) return false;
  if (!view.insertAt(pos, c4_RowValue(), count)) return false;
  // The insert counts only if the view grew by exactly count rows.
  return view.rowCount() == rows + count;
}

bool c4_BlockBase::removeRows(c4_ViewHandle view, int pos, int count) {
  const int rows = view.rowCount();
  // This is written as count > rows - pos so that pos + count cannot overflow.
  if (pos < 0 || count < 0 || count > rows - pos) return false;
  view.removeAt(pos, count);
  return view.rowCount() == rows - count;
}

bool c4_BlockBase::fitsLayout(const c4_ViewHandle& view) const {
  c4_HandlerSeq* table = tableOf(view);
  if (table == nullptr) return false;
  const int columns = layout_.propertyCount();
  if (table->handlerCount() != columns) return false;
  for (int c = 0; c < columns; ++c) {
    const c4_Prop& want = layout_.nthProperty(c);
    const c4_Prop& have = table->handlerAt(c)->property();
    // Columns must match in position, id and type code.
    if (have.propId() != want.propId() || have.typeCode() != want.typeCode())
      return false;
  }
  return true;
}

void c4_BlockBase::adoptLayout(c4_ViewHandle view) const {
  // Views that already have rows or columns are left alone; fitsLayout decides whether they fit.
  if (view.rowCount() != 0 || view.propertyCount() != 0) return;
  for (int c = 0; c < layout_.propertyCount(); ++c)
    view.addProperty(layout_.nthProperty(c));
}
