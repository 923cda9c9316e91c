// c4_JoinViewer: the rows of two views matched on their keys.

#include "views/viewers/join_viewer.h"

#include <climits>

#include "core/handler.h"
#include "core/row_cursor.h"
#include "core/sequence.h"
#include "core/value_types.h"
#include "views/viewers/extended_layout.h"

c4_JoinViewer::c4_JoinViewer(const c4_ViewHandle& parent,
                             const c4_ViewHandle& keys,
                             const c4_ViewHandle& other, bool outer)
    : c4_JoinViewer(parent, keys, SortedOther{other.sortedOn(keys)}, outer) {}

c4_JoinViewer::c4_JoinViewer(const c4_ViewHandle& parent,
                             const c4_ViewHandle& keys,
                             const SortedOther& other, bool outer)
    : c4_LayoutViewer(c4_extendedLayout(parent, other.view)),
      parent_(parent),
      otherSorted_(other.view),
      parentColumns_(parent.propertyCount()) {
  merge(keys, outer);
}

void c4_JoinViewer::add(int base, int other) {
  if (baseRow_.size() >= INT_MAX) return;
  baseRow_.push_back(base);
  otherRow_.push_back(other);
}

namespace {

// A key column: S's handler and where T holds the same property.
struct KeyColumn {
  c4_Handler* handler;
  char type;
  int tColumn;         // -1: T lacks the key and reads as the default
  c4_ByteBuf cleared;  // the default of S's column
};

// S's key values at position l, copied when small, so that they stay
// valid while other values of the same columns are fetched.
void readKeys(c4_Sequence& s, int l, std::vector<KeyColumn>& columns,
              std::vector<c4_ByteBuf>& values) {
  for (size_t c = 0; c < columns.size(); ++c) {
    const int row = s.rowIn(l, static_cast<int>(c));
    if (row < 0) {
      values[c] = columns[c].cleared;
    } else {
      columns[c].handler->fetchValue(row, values[c], true);
    }
  }
}

// The ordering of S's key values against those of T's row at position j,
// by S's types: as S's row compares with T's row.
int compareKeys(const std::vector<c4_ByteBuf>& values,
                const std::vector<KeyColumn>& columns, c4_Sequence& t, int j) {
  for (size_t c = 0; c < columns.size(); ++c) {
    const KeyColumn& key = columns[c];
    const int row = key.tColumn < 0 ? -1 : t.rowIn(j, key.tColumn);
    int size = key.cleared.size();
    const void* bytes = key.cleared.data();
    if (row >= 0) bytes = t.handlerAt(key.tColumn)->getItem(row, size);
    const int d = c4_ValueTypes::compareRaw(key.type, values[c].data(),
                                            values[c].size(), bytes, size);
    if (d != 0) return d;
  }
  return 0;
}

// Whether two sets of S's key values are equal.
bool sameKeys(const std::vector<c4_ByteBuf>& a,
              const std::vector<c4_ByteBuf>& b,
              const std::vector<KeyColumn>& columns) {
  for (size_t c = 0; c < columns.size(); ++c)
    if (c4_ValueTypes::compareRaw(columns[c].type, a[c].data(), a[c].size(),
                                  b[c].data(), b[c].size()) != 0)
      return false;
  return true;
}

}  // namespace

// Walks this view's rows in key order (S) beside the other's (T). Rows of
// S with the keys of the row before take that row's matches again;
// otherwise T advances to the first row not below the keys, and the run
// of rows equal to them are the matches. Comparisons take S's side, so
// that they follow the order S is sorted in. The key columns are resolved
// once, and S's positions map straight to this view's rows.
void c4_JoinViewer::merge(const c4_ViewHandle& keys, bool outer) {
  const c4_ViewHandle sorted = parent_.sortedOn(keys);
  const c4_ViewHandle sView = sorted.project(keys);
  const c4_ViewHandle tView = otherSorted_.project(keys);
  c4_Sequence& s = *sView.sequence();
  c4_Sequence& t = *tView.sequence();
  c4_Sequence* base = parent_.sequence();
  std::vector<KeyColumn> columns(static_cast<size_t>(s.handlerCount()));
  for (size_t c = 0; c < columns.size(); ++c) {
    KeyColumn& key = columns[c];
    key.handler = s.handlerAt(static_cast<int>(c));
    key.type = key.handler->property().typeCode();
    key.tColumn = t.findColumn(key.handler->propId());
    key.handler->clearedValue(key.cleared);
  }
  std::vector<c4_ByteBuf> values(columns.size());
  std::vector<c4_ByteBuf> previous(columns.size());
  const int sRows = s.rowCount();
  const int tRows = t.rowCount();
  int j = 0;
  size_t matches = 0;  // of the previous row of S
  for (int l = 0; l < sRows; ++l) {
    readKeys(s, l, columns, values);
    const bool repeat = l > 0 && sameKeys(previous, values, columns);
    values.swap(previous);  // previous now holds row l's keys
    const int row = s.mapRowTo(l, base);
    if (row < 0) continue;
    if (repeat) {
      const size_t from = otherRow_.size() - matches;
      for (size_t k = 0; k < matches; ++k) add(row, otherRow_[from + k]);
      continue;
    }
    while (j < tRows && compareKeys(previous, columns, t, j) > 0) ++j;
    matches = 0;
    for (; j < tRows && compareKeys(previous, columns, t, j) == 0;
         ++j, ++matches)
      add(row, j);
    if (matches == 0 && outer) {
      add(row, -1);
      matches = 1;
    }
  }
}

bool c4_JoinViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  if (row < 0 || row >= rowCount()) return false;
  const size_t r = static_cast<size_t>(row);
  if (column < parentColumns_)
    return readFrom(parent_, baseRow_[r], column, bytes);
  return otherRow_[r] >= 0 &&
         readFrom(otherSorted_, otherRow_[r], column, bytes);
}
