// c4_FormatHome: the register of claimed column ranges, and the bytes
// legacy columns take their values from.

#include "core/format_home.h"

#include <iterator>

#include "core/strategy.h"

c4_FormatHome::~c4_FormatHome() = default;

bool c4_FormatHome::claimStructureRange(int32_t position, int32_t size) {
  const int64_t start = position;
  // The range is half-open. A position of 0 or below, or a size of 0 or below, claims one unit, so
  // [100, 0) becomes [100, 101) and collides with [100, 110). The 64-bit sum cannot overflow.
  const int64_t end = start + (position > 0 && size > 0 ? size : 1);
  const auto next = ranges_.lower_bound(start);
  // lower_bound finds the first claim starting at or after start; a collision exists if that claim
  // begins before end, or if the claim before it ends after start.
  if (next != ranges_.end() && next->first < end) return false;
  if (next != ranges_.begin() && std::prev(next)->second > start) return false;
  ranges_.emplace(start, end);
  return true;
}

void c4_FormatHome::releaseStructureRange(int32_t position) {
  ranges_.erase(position);
}

bool c4_FormatHome::chargeLegacyBytes(int64_t bytes) {
  c4_Strategy* file = strategy();
  const int64_t limit = file != nullptr ? file->fileSize() : 0;
  // Negative charges are refused. With no strategy the limit is 0, so any positive charge fails.
  if (bytes < 0 || legacyBytes_ + bytes > limit) return false;
  legacyBytes_ += bytes;
  return true;
}

void c4_FormatHome::refundLegacyBytes(int64_t bytes) { legacyBytes_ -= bytes; }
