// c4_ValueBatch: values copied out of one column, each with a repeat count,
// to be inserted into another column in one step (c4_Handler::insertBatch).
//
// Copying a view row by row costs a column update per row; gathering the
// values first lets a column open room for all of them at once. The batch
// owns copies of the bytes, so values a column hands out from a scratch
// area that its next read overwrites stay intact here.

#ifndef DORVANE_CORE_VALUE_BATCH_H_
#define DORVANE_CORE_VALUE_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_buf.h"

class c4_ValueBatch {
 public:
  // A batch holding this many bytes or runs is full: its owner should
  // insert it and start again, which bounds the memory it takes.
  static constexpr int64_t kFullBytes = 1 << 20;
  static constexpr int kFullRuns = 4096;

  // Appends a run of count rows that all hold value (copied).
  void add(const c4_ByteBuf& value, int count);
  // Appends count runs of one row each, whose values lie back to back at
  // bytes: each of size bytes, or of sizes[k] bytes (copied).
  void addRows(const void* bytes, int size, int count);
  void addRows(const void* bytes, const int* sizes, int count);
  void clear();

  bool isFull() const;
  int runCount() const { return static_cast<int>(counts_.size()); }
  // Rows in all runs together.
  int rowCount() const { return rows_; }
  // Bytes of all rows together, repeats included.
  int64_t expandedSize() const { return expandedSize_; }

  // The run's value, borrowed from the batch until it changes.
  c4_ByteBuf value(int run) const {
    const size_t at = static_cast<size_t>(run);
    const int64_t start = at == 0 ? 0 : ends_[at - 1];
    const int64_t length = ends_[at] - start;
    if (length == 0) return c4_ByteBuf();
    return c4_ByteBuf(bytes_.data() + start, static_cast<int>(length));
  }
  int count(int run) const { return counts_[static_cast<size_t>(run)]; }
  // Every run holds one row, so the rows' values lie back to back in
  // allBytes() (a bulk load; copies of repeated values have longer runs).
  bool oneRowPerRun() const { return rows_ == runCount() && !emptyRun_; }
  // The values of all runs back to back, borrowed until the batch changes.
  c4_ByteBuf allBytes() const;

 private:
  // Appends the bytes and counts of count runs of one row each; the
  // caller appends their ends.
  void addBytes(const void* bytes, int64_t length, int count);

  std::vector<uint8_t> bytes_;  // the runs' values back to back
  std::vector<int64_t> ends_;   // where each run's value ends in bytes_
  std::vector<int> counts_;
  int rows_ = 0;
  bool emptyRun_ = false;  // a run of count 0 was added
  int64_t expandedSize_ = 0;
};

#endif  // DORVANE_CORE_VALUE_BATCH_H_
