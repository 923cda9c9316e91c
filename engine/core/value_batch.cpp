// c4_ValueBatch: values gathered for one insertion into a column.

#include "core/value_batch.h"

// ends_ records the cumulative end of each value in bytes_. A run of count 0 sets emptyRun_ so
// that oneRowPerRun turns false. expandedSize grows by size times count: a 3-byte value with count
// 4 adds 12.
void c4_ValueBatch::add(const c4_ByteBuf& value, int count) {
  if (value.size() > 0)
    bytes_.insert(bytes_.end(), value.data(), value.data() + value.size());
  ends_.push_back(static_cast<int64_t>(bytes_.size()));
  counts_.push_back(count);
  rows_ += count;
  if (count <= 0) emptyRun_ = true;
  expandedSize_ += int64_t{value.size()} * count;
}

// Each value ends size bytes after the previous one. With bytes_ already holding 10 bytes, size 2
// and count 3, the ends are 12, 14 and 16.
void c4_ValueBatch::addRows(const void* bytes, int size, int count) {
  if (count <= 0) return;
  const int64_t start = static_cast<int64_t>(bytes_.size());
  addBytes(bytes, int64_t{size} * count, count);
  for (int k = 1; k <= count; ++k) ends_.push_back(start + int64_t{size} * k);
}

// Keeps a running end across the sizes. The total length is the sum of sizes, which addBytes
// copies in one insert.
void c4_ValueBatch::addRows(const void* bytes, const int* sizes, int count) {
  if (count <= 0) return;
  int64_t end = static_cast<int64_t>(bytes_.size());
  int64_t length = 0;
  for (int k = 0; k < count; ++k) {
    end += sizes[k];
    length += sizes[k];
    ends_.push_back(end);
  }
  addBytes(bytes, length, count);
}

void c4_ValueBatch::addBytes(const void* bytes, int64_t length, int count) {
  const uint8_t* first = static_cast<const uint8_t*>(bytes);
  bytes_.insert(bytes_.end(), first, first + length);
  // Appends count entries of 1, one per single-row run.
  counts_.insert(counts_.end(), static_cast<size_t>(count), 1);
  rows_ += count;
  expandedSize_ += length;
}

void c4_ValueBatch::clear() {
  bytes_.clear();
  ends_.clear();
  counts_.clear();
  rows_ = 0;
  emptyRun_ = false;
  expandedSize_ = 0;
}

// The batch is full when it holds kFullBytes bytes or kFullRuns runs, whichever comes first.
bool c4_ValueBatch::isFull() const {
  return static_cast<int64_t>(bytes_.size()) >= kFullBytes ||
         runCount() >= kFullRuns;
}

c4_ByteBuf c4_ValueBatch::allBytes() const {
  return c4_ByteBuf(bytes_.data(), static_cast<int>(bytes_.size()));
}
