// c4_GroupByViewer: the distinct key combinations of a view with their
// rows or counts.

#include "views/viewers/group_by_viewer.h"

#include <cstdint>

#include "core/row_cursor.h"
#include "core/value_types.h"

c4_GroupByViewer::c4_GroupByViewer(const c4_ViewHandle& parent,
                                   const c4_ViewHandle& keys,
                                   const c4_Prop& result)
    : c4_LayoutViewer(layoutOf(keys, result)),
      parent_(parent),
      keys_(keys.clone()),
      sorted_(sortedForGroups(parent, keys, result)),
      result_(result),
      keyCount_(keys_.propertyCount()),
      resultColumn_(layout().propertyCount() > keyCount_ ? keyCount_ : -1),
      nextGroup_(0) {
  const int n = sorted_.rowCount();
  if (n > 0) {
    groupStart_.push_back(0);
    scanStarts(sorted_.project(keys_), 1, n);
  }
  groupStart_.push_back(n);
}

// Counting needs only the keys in order: sorting their projection spares
// comparing the other columns of rows with equal keys. A subview of each
// group's rows needs them sorted whole.
c4_ViewHandle c4_GroupByViewer::sortedForGroups(const c4_ViewHandle& parent,
                                                const c4_ViewHandle& keys,
                                                const c4_Prop& result) {
  if (result.typeCode() == 'V') return parent.sortedOn(keys);
  return parent.project(keys).sorted();
}

c4_ViewHandle c4_GroupByViewer::layoutOf(const c4_ViewHandle& keys,
                                         const c4_Prop& result) {
  c4_ViewHandle layout = keys.clone();
  layout.addProperty(result);
  return layout;
}

// The rows are sorted, so a range whose ends agree with the row before it
// holds no start. Short ranges are compared row by row.
void c4_GroupByViewer::scanStarts(const c4_ViewHandle& sortedKeys, int lo,
                                  int hi) {
  const int m = hi - lo;
  if (m <= 0 || sortedKeys.row(lo - 1) == sortedKeys.row(hi - 1)) return;
  if (m == 1) {
    groupStart_.push_back(lo);
  } else if (m > 4) {
    scanStarts(sortedKeys, lo, lo + m / 2);
    scanStarts(sortedKeys, lo + m / 2, hi);
  } else {
    for (int i = lo; i < hi; ++i)
      if (sortedKeys.row(i - 1) != sortedKeys.row(i)) groupStart_.push_back(i);
  }
}

bool c4_GroupByViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  if (row < 0 || row >= rowCount()) return false;
  if (column == resultColumn_) return readResult(row, bytes);
  if (column < 0 || column >= keyCount_) return false;
  return readFrom(sorted_, groupStart_[static_cast<size_t>(row)], column,
                  bytes);
}

bool c4_GroupByViewer::readResult(int group, c4_ByteBuf& bytes) {
  const int start = groupStart_[static_cast<size_t>(group)];
  const int next = groupStart_[static_cast<size_t>(group) + 1];
  switch (result_.typeCode()) {
    case 'I': {
      const int32_t count = next - start;
      bytes = c4_ByteBuf(&count, static_cast<int>(sizeof count), true);
      return true;
    }
    case 'L': {
      const int64_t count = next - start;
      bytes = c4_ByteBuf(&count, static_cast<int>(sizeof count), true);
      return true;
    }
    case 'V': {
      c4_ViewHandle& view = lastGroup_[nextGroup_];
      nextGroup_ ^= 1;
      view = sorted_.slice(start, next, 1).projectExcept(keys_);
      bytes = c4_ValueTypes::subviewValue(view.sequence());
      return true;
    }
    default:
      return false;
  }
}
