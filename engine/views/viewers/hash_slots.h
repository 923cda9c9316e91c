// c4_HashSlots: the open-addressing table of a hashed view (hash_viewer.h),
// kept in the rows of an ordinary view, the map, so that it can be stored
// in a datafile next to the data and reused when the hashed view is made
// again.
//
// The map has N + 1 rows, N a power of two from 4 to 2^30, and the 32-bit
// integer properties "_H" and "_R". Rows 0 .. N-1 are the slots:
//
//   in use       _R = the data row (>= 0)   _H = that row's key hash
//   never used   _R = -1                    _H = 0
//   freed        _R = -1                    _H = -1
//
// and row N holds the probing polynomial of N in "_H" and the number of
// freed slots in "_R". A key hash is never 0 (key_hash.h).
//
// The map lives in datafiles anyone can write and can be changed directly,
// so nothing in it is trusted: check() verifies the shape before a table is
// used, every access is checked against the map's current row count, a
// slot whose values fit none of the kinds above counts as freed when its
// row is negative and as in use (of whatever row it names) otherwise, and
// the row a slot names is only believed after its key has been compared.

#ifndef DORVANE_VIEWS_VIEWERS_HASH_SLOTS_H_
#define DORVANE_VIEWS_VIEWERS_HASH_SLOTS_H_

#include <cstdint>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"

class c4_HashSlots {
 public:
  static constexpr int kMinSize = 4;
  static constexpr int kMaxSize = 1 << 30;

  struct Slot {
    int32_t hash;
    int32_t row;

    bool neverUsed() const { return row == -1 && hash == 0; }
    bool inUse() const { return row >= 0; }
    bool freed() const { return row < 0 && !neverUsed(); }
  };

  // The slots a key with hash visits, in order: first (~hash) & mask, then
  // steps of incr = (hash ^ hash >>> 3) & mask (mask when that is 0),
  // incr doubling after each step as a polynomial over GF(2) reduced by
  // the table's polynomial. The polynomials are primitive, so the steps
  // run through every value from 1 to N-1 and the slots repeat after
  // 2(N-1) steps: a probe ends after 2N slots, having seen every slot it
  // can reach, so even a table without a free slot is left.
  class Probe {
   public:
    // size must be a valid table size.
    Probe(int32_t hash, int size);
    int slot() const { return static_cast<int>(slot_); }
    // Moves to the next slot; false when the probe has ended.
    bool next();

   private:
    uint32_t mask_;
    uint32_t polynomial_;
    uint32_t incr_;
    uint32_t slot_;
    int64_t left_;  // slots still to visit after this one
  };

  // The smallest table size from 4 up to 2^30 that is greater than
  // minUsed, or 0 when none is.
  static int sizeFor(int64_t minUsed);
  // The probing polynomial of a table of size, or 0 when size is not a
  // table size.
  static int32_t polynomialFor(int size);

  explicit c4_HashSlots(const c4_ViewHandle& map);

  const c4_ViewHandle& map() const { return map_; }

  // Whether the map holds a table now: N + 1 rows for a table size N,
  // both properties present as 32-bit integer columns, and row N holding
  // N's polynomial. Remembers N for the calls below (0 when false).
  bool check();
  // N as of the last check() or reset(); 0 when there is no table.
  int size() const { return size_; }

  // Slot i (0 <= i < size()); a slot outside the map's current rows reads
  // as in use by a row that does not exist.
  Slot slot(int i) const;
  bool setSlot(int i, const Slot& slot);
  // The freed count as stored (it may be damaged: callers clamp it).
  int32_t freedCount() const;
  void setFreedCount(int32_t count);

  // Replaces the map's rows by an empty table of size N (all slots never
  // used, no freed ones). False when the map does not take it (the map's
  // properties have other types, or it refuses changes), leaving no table.
  bool reset(int size);
  // Replaces the map's rows by the table `table` (its size a table size),
  // with no freed slots, as reset() and setSlot() for each slot would.
  // Written column by column when the map is a table of its own rows that
  // no derived view follows, cell by cell otherwise. False as reset().
  bool load(const std::vector<Slot>& table);
  // Removes every row of the map: no table.
  void clear();
  // Adds delta to the row of every slot in use whose row is at least
  // from, for data rows inserted or removed before from.
  void shiftRows(int from, int delta);

 private:
  int32_t read(int row, const c4_Prop& prop) const;
  bool write(int row, const c4_Prop& prop, int32_t value);
  bool isIntColumn(const c4_Prop& prop) const;
  // load() column by column; false when the map does not take it so.
  bool loadColumns(const std::vector<Slot>& table, int32_t polynomial);

  c4_ViewHandle map_;
  c4_IntProp hashProp_;
  c4_IntProp rowProp_;
  int size_;
};

#endif  // DORVANE_VIEWS_VIEWERS_HASH_SLOTS_H_
