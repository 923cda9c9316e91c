// Recovery of the generation before an interrupted growing commit (see
// interrupted_commit.h).

#include "persist/records/interrupted_commit.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/strategy.h"
#include "persist/records/end_record.h"

namespace {

// Bytes read per step of the backward search.
const int kSearchBlock = 64 * 1024;

bool allZero(const uint8_t* bytes, int len) {
  return std::all_of(bytes, bytes + len, [](uint8_t b) { return b == 0; });
}

}  // namespace

c4_InterruptedCommit::c4_InterruptedCommit(c4_Strategy& strategy,
                                           int64_t headerPos,
                                           const c4_Header& header,
                                           int64_t newEnd)
    : strategy_(strategy),
      headerPos_(headerPos),
      header_(header),
      newEnd_(newEnd) {}

int64_t c4_InterruptedCommit::previousEnd() {
  const int64_t end = followChain();
  return end != 0 ? end : searchBackwards();
}

c4_InterruptedCommit::Verdict c4_InterruptedCommit::isPreviousEnd(int64_t x) {
  if (x < kMinEnd || x > newEnd_ - 8) return kNo;
  uint8_t bytes[kProbeSize];
  if (!readAt(x - 16, bytes, kProbeSize)) return kReadError;
  return isPreviousEnd(x, bytes);
}

c4_InterruptedCommit::Verdict c4_InterruptedCommit::isPreviousEnd(
    int64_t x, const uint8_t* bytes) {
  if (x < kMinEnd || x > newEnd_ - 8 || !c4_EndRecord::endsDatafile(bytes, x))
    return kNo;
  return isGrowingCommitFrom(x, bytes + 2 * c4_EndRecord::kSize);
}

c4_InterruptedCommit::Verdict c4_InterruptedCommit::isGrowingCommitFrom(
    int64_t x, const uint8_t* bytes) {
  if (allZero(bytes, c4_Header::kSize)) return kYes;
  const c4_Header ext(bytes);
  if (!ext.isExtension() || ext.flags() != 0) return kNo;
  const int64_t regionEnd = x + int64_t(ext.length()) - 16;
  if (regionEnd == newEnd_) return kYes;
  if (regionEnd < x + 8 || regionEnd > newEnd_ - 8) return kNo;
  // An earlier attempt: its back-pointer stands alone.
  uint8_t records[2 * c4_EndRecord::kSize];
  if (!readAt(regionEnd, records, sizeof records)) return kReadError;
  const c4_EndRecord back(records);
  const c4_EndRecord next(records + c4_EndRecord::kSize);
  const bool abandoned =
      back.isBackPointer() && back.offset() == regionEnd && !next.isRoot();
  return abandoned ? kYes : kNo;
}

// Each link must end a generation and carry an extension header that
// reaches further; the walk only moves forward, by at least kProbeSize.
int64_t c4_InterruptedCommit::followChain() {
  if (header_.isLegacy()) return 0;
  uint8_t bytes[kProbeSize];
  int64_t x = header_.length();
  while (x >= kMinEnd && x <= newEnd_ - 8) {
    if (!readAt(x - 16, bytes, kProbeSize)) return -1;
    const Verdict verdict = isPreviousEnd(x, bytes);
    if (verdict != kNo) return verdict == kYes ? x : -1;
    const c4_Header ext(bytes + 2 * c4_EndRecord::kSize);
    if (!c4_EndRecord::endsDatafile(bytes, x) || !ext.isExtension() ||
        ext.length() < uint32_t(kProbeSize)) {
      return 0;
    }
    x += ext.length();
  }
  return 0;
}

// Tests every position from the highest down; the block in memory always
// holds [x - 16, x + 8) of the position x being tested.
int64_t c4_InterruptedCommit::searchBackwards() {
  std::vector<uint8_t> block;
  int64_t low = 0;  // header-relative position of block[0]
  for (int64_t x = newEnd_ - 8; x >= kMinEnd; --x) {
    if (block.empty() || x - 16 < low) {
      const int64_t high = x + 8;
      low = std::max<int64_t>(kMinEnd - 16, high - kSearchBlock);
      block.resize(size_t(high - low));
      if (!readAt(low, block.data(), int(block.size()))) return -1;
    }
    const uint8_t* bytes = block.data() + (x - 16 - low);
    if (bytes[0] != c4_EndRecord::kTag || bytes[8] != c4_EndRecord::kTag) {
      continue;
    }
    const Verdict verdict = isPreviousEnd(x, bytes);
    if (verdict != kNo) return verdict == kYes ? x : -1;
  }
  return 0;
}

bool c4_InterruptedCommit::readAt(int64_t rel, uint8_t* buf, int len) {
  const int64_t pos = headerPos_ + rel;
  if (pos < INT_MIN || pos > INT_MAX) return false;
  return strategy_.dataRead(int(pos), buf, len) == len;
}
