// c4_IndexedViewer: a view with an index kept beside it
// (c4_ViewHandle::indexed). Its rows and columns are the base's; the map
// view lists the base's row numbers, one per row, in the order of the key
// properties (key_order.h), rows with equal keys by row number. The map
// is an ordinary view, so it can live in a datafile next to the base and
// be used again when the indexed view is made again.
//
// The map: its first property, when that is an integer property (a map
// without properties is given the integer property "index"). It is used
// as it is when it lists every base row once, in key order; otherwise it
// is rebuilt. A map whose first property is not an integer is left alone
// and a map of the viewer's own, in memory, is used instead.
//
// The map is kept correct for every change made through the view:
// - An insert ignores the position and count asked and adds one row. With
//   unique set, a row whose key is taken replaces that row (the map does
//   not change). Otherwise the row goes into the base just before the
//   row holding the next greater key (at the end when there is none), so
//   a base in key order stays in key order, and its number joins the map
//   at its key's place. A row lacking a key property counts as holding
//   that property's default value. The map's numbers from the new row on
//   are raised by one.
// - Writing a key cell moves the row's number in the map to its new
//   key's place; with unique set, a row already holding the new key is
//   removed first. A key cell written with its current bytes changes
//   nothing, and a whole row written at once moves once.
// - A removal removes the rows' numbers from the map and lowers those
//   above them. A change the base refuses (a read-only base) leaves the
//   map as it was.
// Every insert and removal walks the map once to renumber it.
//
// Lookups bisect the map, so they are exact whatever the base's order. A
// key held by several rows (possible without unique) is not narrowed:
// the caller scans. Changes made to the base or the map directly are not
// seen; a map whose row count no longer matches the base's narrows
// nothing and is rebuilt at the next change, and a map entry outside the
// base reads as a row of default values, so nothing reaches past a view.

#ifndef DORVANE_VIEWS_VIEWERS_INDEXED_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_INDEXED_VIEWER_H_

#include <cstdint>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "views/viewers/key_order.h"
#include "views/viewers/layout_viewer.h"

class c4_IndexedViewer : public c4_LayoutViewer {
 public:
  // props: a property list (key properties base lacks are left out).
  c4_IndexedViewer(const c4_ViewHandle& base, const c4_ViewHandle& map,
                   const c4_ViewHandle& props, bool unique);

  int rowCount() override { return base_.rowCount(); }
  int findKey(const c4_RowCursor& key, int& count) override;
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;
  bool writeRow(int row, const c4_RowCursor& values) override;
  bool addRows(int pos, const c4_RowCursor& row, int count) override;
  bool dropRows(int pos, int count) override;

  // The map in use (the one given, unless it could not hold numbers).
  const c4_ViewHandle& map() const { return map_; }
  // The key comparisons made so far. For tests and diagnostics.
  int64_t keyComparisons() const { return keys_.comparisons(); }

 private:
  // The base row listed at map position m, or -1 outside the map.
  int entry(int m) const;
  void setEntry(int m, int row);
  // The map positions ordering (key, row number) pairs: whether the
  // entry at m comes before key with row number `row` (INT_MAX: after
  // every row holding key; -1: before every one).
  bool entryBefore(int m, const c4_RowCursor& key, int row);
  int mapPosition(const c4_RowCursor& key, int row);
  // The row listed first among those holding key, or -1.
  int findRow(const c4_RowCursor& key);

  bool mapInStep() const { return map_.rowCount() == base_.rowCount(); }
  // Whether the map lists every base row once, in key order.
  bool mapIsValid();
  void rebuildMap();
  // Rebuilds the map when it no longer has a row per base row.
  void ensureMap();
  // Adds 1 to every number from row on (a row inserted at row).
  void renumberForInsert(int row);
  // Drops the numbers in [pos, pos + count) and lowers those above.
  void renumberForRemoval(int pos, int count);
  // The base change behind every write of a key: the row's number leaves
  // the map, write() runs, and the number comes back at the row's new
  // key's place.
  template <typename Write>
  bool rekey(int row, Write write);
  // Makes room for row's key when unique: removes another row holding
  // it. Returns row's number after that.
  int makeKeyUnique(int row);

  c4_ViewHandle base_;
  c4_ViewHandle map_;
  c4_Prop indexProp_;
  c4_KeyOrder keys_;
  bool unique_;
};

#endif  // DORVANE_VIEWS_VIEWERS_INDEXED_VIEWER_H_
