// The free-space map of a datafile (see space_map.h).

#include "persist/commit/space_map.h"

#include <algorithm>

#include "core/check.h"

c4_SpaceMap::c4_SpaceMap() { initialize(1); }

void c4_SpaceMap::initialize(int32_t limit) {
  limit = std::clamp<int32_t>(limit, 1, kTop - 1);
  entries_ = {0, 0, limit, kTop};
}

int32_t c4_SpaceMap::allocate(int32_t len) {
  if (len <= 0) return -1;
  const int last = blockCount() - 1;
  for (int block = 1; block <= last; ++block) {
    const int32_t start = startOf(block);
    const int64_t room = int64_t(endOf(block)) - start;
    // The last block must keep at least one byte: it is never used up.
    if (block == last ? room <= len : room < len) continue;
    if (room == len) {
      entries_.erase(entries_.begin() + 2 * block,
                     entries_.begin() + 2 * block + 2);
    } else {
      entries_[size_t(2 * block)] = start + len;
    }
    DORVANE_ASSERT(soundBetween(2 * block - 1, 2 * block + 1));
    return start;
  }
  return -1;
}

bool c4_SpaceMap::clip(int32_t pos, int32_t len, int32_t* from, int32_t* to) {
  const int64_t end = std::min<int64_t>(int64_t(pos) + len, kTop - 1);
  if (pos < 1 || len <= 0 || end <= pos) return false;
  *from = pos;
  *to = int32_t(end);
  return true;
}

int c4_SpaceMap::firstEndingAfter(int64_t pos) const {
  int low = 1;
  int high = blockCount() - 1;  // the last block ends at kTop, beyond pos
  while (low < high) {
    const int mid = (low + high) / 2;
    if (endOf(mid) > pos) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

void c4_SpaceMap::replaceBlocks(int first, int last,
                                const std::vector<int32_t>& pairs) {
  entries_.erase(entries_.begin() + 2 * first, entries_.begin() + 2 * last);
  entries_.insert(entries_.begin() + 2 * first, pairs.begin(), pairs.end());
  DORVANE_ASSERT(
      soundBetween(2 * first - 1, 2 * first + int64_t(pairs.size())));
  if (int(entries_.size()) > kCompactAt) {
    compact();
    DORVANE_ASSERT(isSound());
  }
}

void c4_SpaceMap::occupy(int32_t pos, int32_t len) {
  int32_t from, to;
  if (!clip(pos, len, &from, &to)) return;
  const int first = firstEndingAfter(from);
  int last = first;  // one past the last block that overlaps the range
  while (last < blockCount() && startOf(last) < to) ++last;
  if (last == first) return;  // already in use
  std::vector<int32_t> pieces;
  if (startOf(first) < from)
    pieces.insert(pieces.end(), {startOf(first), from});
  if (endOf(last - 1) > to) pieces.insert(pieces.end(), {to, endOf(last - 1)});
  replaceBlocks(first, last, pieces);
}

void c4_SpaceMap::release(int32_t pos, int32_t len) {
  int32_t from, to;
  if (!clip(pos, len, &from, &to)) return;
  // Blocks that overlap or touch the range join it.
  const int first = firstEndingAfter(int64_t(from) - 1);
  int last = first;
  while (last < blockCount() && startOf(last) <= to) ++last;
  if (last > first) {
    from = std::min(from, startOf(first));
    to = std::max(to, endOf(last - 1));
  }
  replaceBlocks(first, last, {from, to});
}

int c4_SpaceMap::freeCounts(int64_t* bytes) const {
  int64_t total = 0;
  const int last = blockCount() - 1;
  for (int block = 1; block < last; ++block) {
    total += endOf(block) - startOf(block);
  }
  if (bytes != nullptr) *bytes = total;
  return std::max(0, last - 1);
}

// Drops the blocks no larger than L >> k for k = 12, 11, ..., 6, stopping
// at the first k that brings the array below kCompactTo entries. A shift
// that gives 0 is skipped: there is nothing of size 0 to drop.
void c4_SpaceMap::compact() {
  for (int shift = 12; shift >= 6; --shift) {
    const int64_t size = allocationLimit() >> shift;
    if (size == 0) continue;
    dropBlocksUpTo(size);
    if (int(entries_.size()) < kCompactTo) return;
  }
}

void c4_SpaceMap::dropBlocksUpTo(int64_t size) {
  const size_t lastPair = entries_.size() - 2;
  size_t out = 2;
  for (size_t in = 2; in < lastPair; in += 2) {
    if (int64_t(entries_[in + 1]) - entries_[in] <= size) continue;
    entries_[out++] = entries_[in];
    entries_[out++] = entries_[in + 1];
  }
  entries_[out++] = entries_[lastPair];
  entries_[out++] = entries_[lastPair + 1];
  entries_.resize(out);
}

// --- Checks ---

bool c4_SpaceMap::entriesAreSound(const std::vector<int32_t>& entries) {
  const size_t n = entries.size();
  if (n < 4 || n % 2 != 0 || entries[0] != 0 || entries[1] != 0 ||
      entries[n - 1] != kTop) {
    return false;
  }
  // From the end of pair 0 on, every position lies beyond the one before:
  // no block is empty, none touches the next, and L >= 1.
  for (size_t i = 1; i + 1 < n; ++i) {
    if (entries[i] >= entries[i + 1]) return false;
  }
  return true;
}

bool c4_SpaceMap::soundBetween(int64_t from, int64_t to) const {
  const int64_t n = int64_t(entries_.size());
  if (n < 4 || n % 2 != 0 || entries_[size_t(n - 1)] != kTop) return false;
  from = std::max<int64_t>(from, 1);
  to = std::min(to, n - 1);
  for (int64_t i = from; i < to; ++i) {
    if (entries_[size_t(i)] >= entries_[size_t(i + 1)]) return false;
  }
  return true;
}
