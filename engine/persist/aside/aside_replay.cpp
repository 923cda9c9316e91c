// Rebuilding a column from the rows of a commit-aside record (see
// aside_replay.h).

#include "persist/aside/aside_replay.h"

#include <utility>

#include "core/column_data.h"

c4_AsideReplay::c4_AsideReplay(std::vector<c4_AsideStep> steps, int32_t size)
    : steps_(std::move(steps)),
      size_(size),
      valid_(false),
      replacesAll_(false) {
  valid_ = size_ >= 0 && check();
  replacesAll_ = valid_ && steps_.size() == 1 && steps_[0].skip == 0 &&
                 steps_[0].resize == 0 && steps_[0].bytes.size() == size_;
}

// A dry run over the lengths alone: every step stays inside the bytes
// built so far, and the end length is the column's size.
bool c4_AsideReplay::check() const {
  int64_t length = size_;
  int64_t at = 0;
  for (const c4_AsideStep& step : steps_) {
    if (step.skip < 0 || step.skip > length - at) return false;
    at += step.skip;
    if (step.resize < 0 && -int64_t(step.resize) > length - at) return false;
    length += step.resize;
    if (length > c4_ColumnData::kMaxSize) return false;
    if (step.bytes.size() > length - at) return false;
    at += step.bytes.size();
  }
  return length == size_;
}

bool c4_AsideReplay::applyTo(c4_ColumnData& column) const {
  if (!valid_ || column.columnSize() != size_) return false;
  int at = 0;
  for (const c4_AsideStep& step : steps_) {
    at += step.skip;
    if (step.resize < 0) column.removeBytes(at, -step.resize);
    if (step.resize > 0) column.insertBytes(at, step.resize, true);
    if (step.bytes.size() > 0) column.writeRange(at, step.bytes);
    at += step.bytes.size();
  }
  return true;
}
