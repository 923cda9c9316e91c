// c4_OrderedViewer: a view kept in ascending order of its first numKeys
// properties, unique in them (c4_ViewHandle::ordered). Its rows and
// columns are the base's; lookups and inserts bisect the base on the keys
// (key_order.h).
//
// - A lookup whose key row holds every key property narrows a search to
//   the rows equal to the key from the first row not ordering before it
//   on (one row, as keys are unique), or to none. A key row lacking a key
//   property cannot be narrowed (the caller scans).
// - An insert ignores the position and count asked: it adds one row at
//   its key's place, or replaces the row that holds the key. A row
//   lacking a key property is placed as the row the base gets, with that
//   property's default value, so the base stays in order.
// - Writing a key cell moves the row to its new key's place (replacing a
//   row that holds that key); a key cell written with its current bytes
//   changes nothing. A whole row written at once moves once, after all
//   its cells are written.
// - Removals remove the base's rows.
//
// The base is trusted to be in order when the view is made, and nothing
// sorts it. A base out of order costs correctness of lookups, never
// safety: bisections end after log2(rows) + 1 steps and a lookup only
// reports rows whose keys compare equal.

#ifndef DORVANE_VIEWS_VIEWERS_ORDERED_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_ORDERED_VIEWER_H_

#include <cstdint>
#include <optional>

#include "core/row_value.h"
#include "core/view_handle.h"
#include "views/viewers/key_order.h"
#include "views/viewers/layout_viewer.h"

class c4_OrderedViewer : public c4_LayoutViewer {
 public:
  // numKeys below 1 counts as 1, above base's property count as that
  // count.
  c4_OrderedViewer(const c4_ViewHandle& base, int numKeys);

  int rowCount() override { return base_.rowCount(); }
  int findKey(const c4_RowCursor& key, int& count) override;
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;
  bool writeRow(int row, const c4_RowCursor& values) override;
  bool addRows(int pos, const c4_RowCursor& row, int count) override;
  bool dropRows(int pos, int count) override;

  // The key comparisons made so far. For tests and diagnostics.
  int64_t keyComparisons() const { return keys_.comparisons(); }

 private:
  // The first base row not ordering before key.
  int lowerBound(const c4_KeyOrder::Values& key);
  // Puts base row `row`, whose key changed, at its key's place.
  bool reposition(int row);

  c4_ViewHandle base_;
  c4_KeyOrder keys_;
  // The row being inserted, copied (source_cells.h).
  std::optional<c4_RowValue> rowCopy_;
};

#endif  // DORVANE_VIEWS_VIEWERS_ORDERED_VIEWER_H_
