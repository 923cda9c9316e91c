// c4_HashViewer: a hashed view, i.e. a view whose first numKeys
// properties form a unique key, with a hash table over the keys (kept in
// a second view, the map; hash_slots.h) through which lookups by key go
// straight to their row. It shows the data view's rows and properties
// unchanged.
//
// Lookups: findKey, which the sequence's narrowSearch asks, so find()
// and narrowSearch() on the view (and on a read-only view of it) narrow
// to the one row with the key. A key row must hold every key property
// (otherwise the lookup does not narrow and callers scan), listed first
// and in the data's order (otherwise no row matches). Keys compare as
// rows do (texts ignoring case) but hash by their bytes, so a key that
// differs from a stored one in letter case only is, in general, not
// found.
//
// Changes through the view keep the table current and the keys unique:
// inserting a row whose key exists replaces that row's values; writing a
// key cell to another row's key removes that other row (the row that last
// received a key keeps it); writing a key cell to its current bytes does
// nothing. A row inserted without some key property gets that property's
// default, and replaces the row that holds the resulting key. Each insert
// or removal before the last row renumbers the table's slots, so bulk
// loads are cheaper into the data view followed by a new hashed view with
// an empty map.
//
// The table grows when two thirds of its slots are in use or freed, and
// shrinks when fewer than a third hold rows; it is rebuilt when the view
// is made unless the map already holds a table that fits the data.
// Changes made to the data or the map directly are not seen. A damaged or
// stale map never yields a wrong row (every probe compares the key) and
// no probe runs forever (hash_slots.h); a map whose shape is wrong is
// rebuilt before a change, and lookups scan meanwhile. A table that
// cannot be built (more than 2^30 slots, or a map that does not take it)
// makes the change that needs it fail. A change the data view refuses
// (a read-only one) leaves every row listed, in a table that a removal
// may have rebuilt smaller first.

#ifndef DORVANE_VIEWS_VIEWERS_HASH_VIEWER_H_
#define DORVANE_VIEWS_VIEWERS_HASH_VIEWER_H_

#include <cstdint>
#include <vector>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "core/row_cursor.h"
#include "core/view_handle.h"
#include "views/viewers/hash_slots.h"
#include "views/viewers/layout_viewer.h"

class c4_HashViewer : public c4_LayoutViewer {
 public:
  // What the viewer has done, for tests that check how much a lookup
  // touches.
  struct Stats {
    int64_t probes = 0;       // slots looked at
    int64_t keyCompares = 0;  // data rows compared with a key
    int64_t cellReads = 0;    // cells read through the view
    int64_t rebuilds = 0;     // tables built
  };

  // The key is the first numKeys properties of base (at least 1, at most
  // all of them).
  c4_HashViewer(const c4_ViewHandle& base, int numKeys,
                const c4_ViewHandle& map);

  int rowCount() override { return base_.rowCount(); }
  // The row holding key's key, with count 1; count 0 when no row does;
  // negative when it cannot tell (the key row lacks a key property, or
  // there is no table).
  int findKey(const c4_RowCursor& key, int& count) override;
  bool readItem(int row, int column, c4_ByteBuf& bytes) override;
  bool writeItem(int row, int column, const c4_ByteBuf& bytes) override;
  // Replaces the row whole, so that a key of several columns changes at
  // once: written column by column, a key in between could match another
  // row and remove it.
  bool writeRow(int row, const c4_RowCursor& values) override;
  // Inserts one row, whatever count > 0 is asked, or replaces the row
  // with the same key.
  bool addRows(int pos, const c4_RowCursor& row, int count) override;
  bool dropRows(int pos, int count) override;

  const Stats& stats() const { return stats_; }
  void clearStats() { stats_ = Stats(); }

 private:
  // A key's values, one owned copy per key column, with the type codes of
  // the columns they come from, and its hash.
  struct Key {
    std::vector<c4_ByteBuf> values;
    std::vector<char> types;
    int32_t hash = 0;
  };
  // Where a key's probe ended: at the slot holding it (found, with its
  // row), at the slot a new key would take, or nowhere (slot -1).
  struct Match {
    int slot = -1;
    bool found = false;
    int row = -1;
  };

  int keyCount() const { return static_cast<int>(keys_.size()); }
  // The key of the cursor's row, read by property id; a key property the
  // row lacks reads as its default.
  Key keyOf(const c4_RowCursor& row) const;
  // Calls visit(i, type, data, size) with key column i's value of the
  // cursor's row, borrowed until the next call (type: the code of the
  // column it came from).
  template <typename Visit>
  void eachKeyValue(const c4_RowCursor& row, Visit visit) const;
  // The key hash of every data row, in row order.
  std::vector<int32_t> dataHashes() const;
  // Whether data row `row` holds key.
  bool keySame(int row, const Key& key);
  // Whether values holds data row `row`'s key columns byte for byte.
  bool sameKeyBytes(int row, const c4_RowCursor& values);
  // Enters row again after its key changed; the row that held that key
  // before is removed (the row that last received a key keeps it).
  bool reenterWithNewKey(int row);
  Match lookSlot(const Key& key);
  // Enter data row `row` into the table, or take it out. insertSlot
  // fails when the row's probe finds no slot.
  bool insertSlot(int row);
  void removeSlot(int row);
  // insertSlot, or when the row finds no slot (the table is damaged or
  // too full for its probes) a new, larger table.
  bool enterRow(int row);
  // A new table for at least minUsed rows holding every data row, built
  // in memory (fillTable) and then stored in the map whole.
  bool rebuildTable(int64_t minUsed);
  // Enters every data row into a new table of size slots, several rows
  // probing at a time: each row takes the first slot of its probe that
  // is never used or holds its key (then the later row of the two keeps
  // it), so lookups find every key as in a table the rows entered one by
  // one. False when some row's probe finds no slot.
  bool fillTable(int size, std::vector<c4_HashSlots::Slot>& table);
  // Whether the map holds a table now; ensureTable builds one when not.
  bool haveTable();
  bool ensureTable();
  // Whether the table, as the view finds it when made, fits the data.
  bool tableFits();
  // Whether rows data rows fill two thirds of the table or more, counting
  // the freed slots.
  bool needsGrowth(int rows);
  int freedSlots();

  c4_ViewHandle base_;
  std::vector<c4_Prop> keys_;
  c4_HashSlots slots_;
  bool mapIsOwn_;  // false when the map is the data view itself
  Stats stats_;
};

#endif  // DORVANE_VIEWS_VIEWERS_HASH_VIEWER_H_
