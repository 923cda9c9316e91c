// c4_PendingValues: new inline values of a bytes column (c4_FormatB) that
// are not yet merged into its data column. Writing a value inline in the
// middle of a column shifts every later offset and moves the data
// column's gap; keeping the values aside instead and merging them all in
// one pass (c4_FormatB::mergePending) makes a run of k writes cost O(k)
// plus one pass over the column.
//
// Each value is held as a copy of its own, so it stays valid whatever
// happens to the bytes it was given from (they may lie in the column, or
// in another pending value). An address handed out by find() stays valid
// until the row's value is replaced or taken, or the set is drained.
//
// Invariant: byteCount() is the sum of the sizes of the values held, and
// highestRow() is at least the highest row held (-1 when none is held).
// put and take check what costs O(1) of this; drain checks all of it.

#ifndef DORVANE_PERSIST_FORMATS_PENDING_VALUES_H_
#define DORVANE_PERSIST_FORMATS_PENDING_VALUES_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/byte_buf.h"

class c4_PendingValues {
 public:
  struct Entry {
    int row;
    c4_ByteBuf value;
  };

  bool empty() const { return values_.empty(); }
  int count() const { return int(values_.size()); }
  int64_t byteCount() const { return bytes_; }
  // No row above this one has a value here.
  int highestRow() const { return highest_; }

  // The row's value, or null when it has none here.
  const c4_ByteBuf* find(int row) const;
  // Gives row a copy of bytes, replacing any value it had here.
  void put(int row, const c4_ByteBuf& bytes);
  // Removes the row's value into value; false when it had none here.
  bool take(int row, c4_ByteBuf& value);
  // Every value in ascending row order; the set is empty afterwards.
  std::vector<Entry> drain();
  void clear();

  // Whether the invariant above holds: one pass over the values.
  bool isSound() const;

 private:
  std::unordered_map<int, c4_ByteBuf> values_;
  int64_t bytes_ = 0;
  int highest_ = -1;
};

#endif  // DORVANE_PERSIST_FORMATS_PENDING_VALUES_H_
