// c4_ValueBatch: values gathered for one insertion into a column.

#include "core/value_batch.h"

#include <cstring>

void c4_ValueBatch::add(const c4_ByteBuf& value, int count) {
  if (value.size() > 0) {
    const size_t at = bytes_.size();
    bytes_.resize(at + static_cast<size_t>(value.size()));
    std::memcpy(bytes_.data() + at, value.data(),
                static_cast<size_t>(value.size()));
  }
  ends_.push_back(static_cast<int64_t>(bytes_.size()));
  counts_.push_back(count);
  rows_ += count;
  expandedSize_ += int64_t{value.size()} * count;
}

void c4_ValueBatch::clear() {
  bytes_.clear();
  ends_.clear();
  counts_.clear();
  rows_ = 0;
  expandedSize_ = 0;
}

bool c4_ValueBatch::isFull() const {
  return static_cast<int64_t>(bytes_.size()) >= kFullBytes ||
         runCount() >= kFullRuns;
}

c4_ByteBuf c4_ValueBatch::value(int run) const {
  const size_t at = static_cast<size_t>(run);
  const int64_t start = at == 0 ? 0 : ends_[at - 1];
  const int64_t length = ends_[at] - start;
  if (length == 0) return c4_ByteBuf();
  return c4_ByteBuf(bytes_.data() + start, static_cast<int>(length));
}
