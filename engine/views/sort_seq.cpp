// c4_SortSeq: the initial sort and keeping the order current.

#include "views/sort_seq.h"

#include <algorithm>
#include <climits>

#include "core/change_note.h"
#include "core/handler.h"
#include "views/row_order.h"

c4_SortSeq::c4_SortSeq(c4_Sequence& source, c4_Sequence* down)
    : c4_FilterSeq(source) {
  if (down != nullptr) {
    for (int c = 0; c < down->handlerCount(); ++c) {
      const int id = down->handlerAt(c)->propId();
      if (id < 0) continue;
      if (descendingIds_.size() <= static_cast<size_t>(id))
        descendingIds_.resize(static_cast<size_t>(id) + 1, 0);
      descendingIds_[static_cast<size_t>(id)] = 1;
    }
  }
  if (rowMap_.size() < 2) return;
  c4_RowOrder order(source, descendingIds_);
  order.sortRows(static_cast<int>(rowMap_.size()), rowMap_, &width_);
}

bool c4_SortSeq::isDescending(int propId) const {
  const size_t id = static_cast<size_t>(propId);
  return propId >= 0 && id < descendingIds_.size() && descendingIds_[id] != 0;
}

int c4_SortSeq::compareRow(int index, const c4_RowCursor& cursor) {
  if (sourceRow(index) < 0) return 0;
  const int n = handlerCount();
  for (int c = 0; c < n; ++c) {
    c4_Handler* h = handlerAt(c);
    const int row = rowIn(index, c);
    if (row < 0) return 0;
    const int d = compareToCell(*h, row, cursor);
    if (d != 0) return isDescending(h->propId()) ? -d : d;
  }
  return 0;
}

// Passes nothing on, but finds the row a cell or row change is about to
// change while its values still give its position.
c4_ChangeNote* c4_SortSeq::beforeChange(c4_ChangeNote& note) {
  changing_ = -1;
  if (note.kind() == c4_ChangeNote::noteSetRow ||
      (note.kind() == c4_ChangeNote::noteSetCell && affectsOrder(note)))
    changing_ = positionOf(note.index());
  return nullptr;
}

bool c4_SortSeq::affectsOrder(const c4_ChangeNote& note) {
  const int column = source().findColumn(note.propId());
  return column >= 0 && column <= width_;
}

void c4_SortSeq::sourceColumnsChanged() {
  width_ = INT_MAX;  // column indexes have changed meaning
  c4_FilterSeq::sourceColumnsChanged();
}

// --- Placing rows ---

int c4_SortSeq::positionForRow(int x) {
  c4_RowOrder order(source(), descendingIds_);
  int width = width_;
  const auto at = std::partition_point(
      rowMap_.begin(), rowMap_.end(),
      [&](int32_t row) { return order.less(row, x, &width); });
  return static_cast<int>(at - rowMap_.begin());
}

int c4_SortSeq::positionOf(int x) {
  if (x < 0 || x >= source().rowCount()) return -1;
  const int p = positionForRow(x);
  if (p < static_cast<int>(rowMap_.size()) &&
      rowMap_[static_cast<size_t>(p)] == x)
    return p;
  // Only a source that changed without telling gets here.
  const auto at = std::find(rowMap_.begin(), rowMap_.end(), x);
  return at == rowMap_.end() ? -1 : static_cast<int>(at - rowMap_.begin());
}

void c4_SortSeq::placeRows(int x, int count) {
  for (int32_t& row : rowMap_)
    if (row >= x) row += count;
  const auto at = rowMap_.begin() + positionForRow(x);
  const auto first = rowMap_.insert(at, static_cast<size_t>(count), x);
  for (int i = 0; i < count; ++i) first[i] = x + i;
}

void c4_SortSeq::dropRows(int x, int count) {
  rowMap_.erase(
      std::remove_if(rowMap_.begin(), rowMap_.end(),
                     [&](int32_t row) { return row >= x && row < x + count; }),
      rowMap_.end());
  for (int32_t& row : rowMap_)
    if (row >= x + count) row -= count;
}

// The moved row keeps its values but not its row number, which breaks
// ties: it is placed again. The other rows keep their relative order.
void c4_SortSeq::moveSourceRow(int from, int to) {
  for (int32_t& row : rowMap_) row = movedRow(row, from, to);
  const int32_t moved = movedRow(from, from, to);
  const auto at = std::find(rowMap_.begin(), rowMap_.end(), moved);
  if (at == rowMap_.end()) return;
  rowMap_.erase(at);
  rowMap_.insert(rowMap_.begin() + positionForRow(moved), moved);
}

// Moves source row x, which was at position p before its values changed,
// to its place when the change has put it out of order.
void c4_SortSeq::reviewRow(int x) {
  const int p = changing_;
  changing_ = -1;
  if (p < 0 || p >= static_cast<int>(rowMap_.size()) ||
      rowMap_[static_cast<size_t>(p)] != x)
    return;
  const int n = static_cast<int>(rowMap_.size());
  c4_RowOrder order(source(), descendingIds_);
  int width = width_;
  const bool inPlace =
      (p == 0 || order.less(rowMap_[static_cast<size_t>(p - 1)], x, &width)) &&
      (p + 1 >= n ||
       order.less(x, rowMap_[static_cast<size_t>(p + 1)], &width));
  if (inPlace) return;
  rowMap_.erase(rowMap_.begin() + p);
  rowMap_.insert(rowMap_.begin() + positionForRow(x), x);
}

void c4_SortSeq::afterChange(c4_ChangeNote& note) {
  const int x = note.index();
  switch (note.kind()) {
    case c4_ChangeNote::noteInsert:
      placeRows(x, note.count());
      break;
    case c4_ChangeNote::noteRemove:
      dropRows(x, note.count());
      break;
    case c4_ChangeNote::noteMove:
      moveSourceRow(x, note.count());
      return;
    case c4_ChangeNote::noteSetCell:
      if (!affectsOrder(note)) return;
      reviewRow(x);
      break;
    case c4_ChangeNote::noteSetRow:
      reviewRow(x);
      break;
    case c4_ChangeNote::noteNone:
      return;
  }
  width_ = source().handlerCount();
}

c4_Sequence* createSort(c4_Sequence& source, c4_Sequence* down) {
  return new c4_SortSeq(source, down);
}
