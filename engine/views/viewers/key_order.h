// c4_KeyOrder: the order of a view's rows on a list of key properties,
// for the ordered and indexed views (ordered_viewer.h, indexed_viewer.h).
//
// A base row is compared with a key row property by property in key
// order, each by its type's ordering (texts ignoring ASCII case); the key
// row's values are found by property id, so its properties may come in
// any order. A key property the key row lacks, or holds with another type
// than the base, counts as its default value, and so does a cell of a
// base row that does not exist: comparing never reaches outside a view.
//
// Every comparison is counted, so that tests can bound the work of
// lookups and inserts.

#ifndef DORVANE_VIEWS_VIEWERS_KEY_ORDER_H_
#define DORVANE_VIEWS_VIEWERS_KEY_ORDER_H_

#include <cstdint>
#include <vector>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "core/row_cursor.h"
#include "core/view_handle.h"

class c4_KeyOrder {
 public:
  // The order of base's rows on keys (properties base lacks are left
  // out).
  c4_KeyOrder(const c4_ViewHandle& base, const std::vector<c4_Prop>& keys);

  int keyCount() const { return static_cast<int>(keys_.size()); }
  // Whether propId is one of the keys.
  bool isKey(int propId) const;
  // Whether key holds every key property with the base's type.
  bool coveredBy(const c4_RowCursor& key) const;

  // A key's values of the key properties, in key order, each owned.
  using Values = std::vector<c4_ByteBuf>;
  Values valuesOf(const c4_RowCursor& key) const;

  // The order of base row `row` against key: negative when the row comes
  // first. The key's values may be read once (valuesOf) for many rows.
  int compare(int row, const c4_RowCursor& key);
  int compare(int row, const Values& key);
  // Whether the key cells of base row `row` hold the same bytes as those
  // of values (texts differing in letter case differ here).
  bool sameBytes(int row, const c4_RowCursor& values) const;

  // The first position in [0, count) for which before(position) is
  // false, when before is true up to some position and false from there
  // on; any answer in [0, count] otherwise. Bisection: at most
  // log2(count) + 1 calls.
  template <typename Before>
  static int bisect(int count, Before before) {
    int low = 0;
    int high = count;
    while (low < high) {
      const int mid = low + (high - low) / 2;
      if (before(mid)) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low;
  }

  // The comparisons made so far.
  int64_t comparisons() const { return comparisons_; }

 private:
  // The key's value for prop, or prop's default.
  static void keyValue(const c4_RowCursor& key, const c4_Prop& prop,
                       c4_ByteBuf& bytes);
  // Base's cell, or prop's default when the row or column is missing.
  void baseValue(int row, const c4_Prop& prop, c4_ByteBuf& bytes) const;
  // compare, with key property i's value given by keyAt(i).
  template <typename KeyAt>
  int compareWith(int row, KeyAt keyAt);

  c4_ViewHandle base_;
  std::vector<c4_Prop> keys_;
  int64_t comparisons_ = 0;
};

#endif  // DORVANE_VIEWS_VIEWERS_KEY_ORDER_H_
