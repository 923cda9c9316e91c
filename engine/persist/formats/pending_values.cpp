// c4_PendingValues: values kept aside until they are merged.

#include "persist/formats/pending_values.h"

#include <algorithm>
#include <utility>

#include "core/check.h"

const c4_ByteBuf* c4_PendingValues::find(int row) const {
  const auto it = values_.find(row);
  return it == values_.end() ? nullptr : &it->second;
}

void c4_PendingValues::put(int row, const c4_ByteBuf& bytes) {
  // Copied before the old value goes: bytes may be that very value.
  c4_ByteBuf copy(bytes.data(), bytes.size(), true);
  c4_ByteBuf& slot = values_[row];
  // A row with no value yet gets an empty slot from operator[], so the count grows by the copy's
  // whole size; replacing a 5-byte value with 8 bytes adds 3.
  bytes_ += copy.size() - slot.size();
  slot = std::move(copy);
  // highest_ only rises here, and take lowers it only when nothing is left, so it bounds the rows
  // held rather than naming one of them.
  highest_ = std::max(highest_, row);
  DORVANE_ASSERT(bytes_ >= slot.size() && highest_ >= row);
}

bool c4_PendingValues::take(int row, c4_ByteBuf& value) {
  const auto it = values_.find(row);
  if (it == values_.end()) return false;
  value = std::move(it->second);
  bytes_ -= value.size();
  values_.erase(it);
  if (values_.empty()) highest_ = -1;
  DORVANE_ASSERT(bytes_ >= 0 && (!values_.empty() || bytes_ == 0));
  return true;
}

std::vector<c4_PendingValues::Entry> c4_PendingValues::drain() {
  DORVANE_ASSERT(isSound());
  std::vector<Entry> entries;
  entries.reserve(values_.size());
  for (auto& value : values_) {
    entries.push_back(Entry{value.first, std::move(value.second)});
  }
  // clear() drops the moved-from buffers and resets the byte count and bound, leaving the set
  // empty.
  clear();
  // The map's iteration order is unspecified, so entries are sorted to give the ascending row
  // order drain promises.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.row < b.row; });
  return entries;
}

void c4_PendingValues::clear() {
  values_.clear();
  bytes_ = 0;
  highest_ = -1;
}

bool c4_PendingValues::isSound() const {
  int64_t bytes = 0;
  for (const auto& value : values_) {
    // Rows below highest_ are fine, since it is only an upper bound.
    if (value.first > highest_) return false;
    bytes += value.second.size();
  }
  return bytes == bytes_ && (!values_.empty() || highest_ == -1);
}
