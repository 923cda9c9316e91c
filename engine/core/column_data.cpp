// Segmented byte columns: loading, copy on write and the gap mechanics
// (see column_data.h for the layout and its invariants).

#include "core/column_data.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/byte_buf.h"
#include "core/check.h"
#include "core/column_home.h"
#include "core/column_location.h"
#include "core/column_runs.h"
#include "core/strategy.h"
#include "core/varint.h"

namespace {

constexpr int kSegmentSize = c4_ColumnData::kSegmentSize;
constexpr int kSegmentMask = c4_ColumnData::kSegmentMask;

// Bytes left in the segment from physical offset p to its end.
int roomInSegment(int p) { return kSegmentSize - (p & kSegmentMask); }

// Bytes of the segment that precede physical offset p, counting a segment
// boundary as the end of the previous segment.
int roomBefore(int p) { return ((p - 1) & kSegmentMask) + 1; }

// A trailing gap this much longer than the tail after it releases the
// segment that holds the tail (the tail moves into the gap).
constexpr int kTrimDistance = 500;

}  // namespace

c4_ColumnData::c4_ColumnData(c4_ColumnHome* persist)
    : persist_(persist),
      position_(0),
      size_(0),
      gap_(0),
      slack_(0),
      dirty_(false),
      mapLow_(0),
      mapHigh_(0) {}

c4_ColumnData::~c4_ColumnData() { freeAllSegments(); }

// --- Location ---

void c4_ColumnData::setLocation(int position, int size) {
  freeAllSegments();
  position_ = position;
  size_ = size >= 0 && size <= kMaxSize ? size : 0;
  dirty_ = position == 0;
}

bool c4_ColumnData::readLocation(c4_VarintReader& cursor) {
  c4_ColumnLocation location;  // left empty when it cannot be read
  const bool read = location.read(cursor);
  return useLocation(location.position, location.size) && read;
}

bool c4_ColumnData::useLocation(int position, int size) {
  c4_ColumnLocation location;
  location.position = position;
  location.size = size;
  bool ok = size >= 0;
  if (ok && size > 0) {
    // Position 0 is the header; a positive range must lie in the datafile.
    // A negative position names a commit-aside difference, which the
    // storage must hold.
    if (position == 0 || size > kMaxSize) {
      ok = false;
    } else if (position > 0 && !location.liesWithin(datafileLimit())) {
      ok = false;
    } else if (position < 0 &&
               (persist_ == nullptr || !persist_->hasAside(~position))) {
      ok = false;
    }
  }
  if (!ok) location = c4_ColumnLocation();
  setLocation(location.position, location.size);
  dirty_ = false;
  if (location.position > 0 && persist_ != nullptr) {
    persist_->occupySpace(location.position, location.size);
  }
  return ok;
}

int c4_ColumnData::datafileLimit() const {
  c4_Strategy* strategy = persist_ != nullptr ? persist_->strategy() : nullptr;
  if (strategy == nullptr) return 0;
  // Asked once per column of a datafile being loaded: the strategy's
  // known size costs no system call.
  const int fileBytes = strategy->knownFileSize();
  const int unmapped = fileBytes >= 0 ? fileBytes - strategy->baseOffset : 0;
  return std::max(strategy->isMapped() ? strategy->dataSize : 0, unmapped);
}

bool c4_ColumnData::isMapped() const {
  if (position_ <= 1 || persist_ == nullptr) return false;
  c4_Strategy* strategy = persist_->strategy();
  return strategy != nullptr && strategy->isMapped();
}

// --- Loading and releasing ---

void c4_ColumnData::loadSegments() {
  segments_.setCount((size_ >> kSegmentBits) + 1);
  gap_ = 0;
  slack_ = 0;

  int position = position_;
  const bool aside = position < 0;
  const int asideId = ~position;
  if (aside) {
    position = persist_ != nullptr ? persist_->lookupAside(asideId) : 0;
    position_ = position;
  }

  c4_Strategy* strategy = persist_ != nullptr ? persist_->strategy() : nullptr;
  if (strategy != nullptr && strategy->isMapped()) {
    mapLow_ = reinterpret_cast<uintptr_t>(strategy->mapStart);
    mapHigh_ = mapLow_ + uintptr_t(std::max(strategy->dataSize, 0));
  }
  // A range that cannot be addressed as int is not read at all. A
  // commit-aside column starts as zeros: the storage reads what it needs of
  // the base bytes itself, within the datafile.
  const bool readable = strategy != nullptr && position > 0 && !aside &&
                        int64_t(position) + size_ <= INT_MAX;
  for (int slot = 0; slot <= lastSlot(); ++slot) {
    const int length = slotLength(slot);
    if (length == 0) continue;
    loadSegment(slot, length, readable ? position + (slot << kSegmentBits) : 0,
                strategy);
  }

  if (aside && persist_ != nullptr) {
    dirty_ = true;
    persist_->applyAside(asideId, *this);
  }
  DORVANE_ASSERT(checkLayout());
}

void c4_ColumnData::loadSegment(int slot, int length, int position,
                                c4_Strategy* strategy) {
  if (position > 1) {
    const uint8_t* mapped = strategy->mappedRange(position, length);
    if (mapped != nullptr) {
      segments_.setAt(slot, const_cast<uint8_t*>(mapped));
      return;
    }
  }
  // Bytes that a short or failed read leaves unfilled stay zero.
  uint8_t* segment = new uint8_t[length]();
  // The range lies inside the datafile (readLocation checked it): bytes
  // that cannot be read are lost, which the strategy must know.
  if (position > 0 && strategy->dataRead(position, segment, length) != length) {
    ++strategy->lostReads;
  }
  segments_.setAt(slot, segment);
}

bool c4_ColumnData::borrowed(const uint8_t* segment) const {
  const uintptr_t address = reinterpret_cast<uintptr_t>(segment);
  return segment != nullptr && address >= mapLow_ && address < mapHigh_;
}

int c4_ColumnData::slotLength(int slot) const {
  return slot < lastSlot() ? kSegmentSize : physicalSize() & kSegmentMask;
}

void c4_ColumnData::freeSegment(int slot) {
  uint8_t* segment = segmentAt(slot);
  if (owns(segment)) delete[] segment;
  segments_.setAt(slot, nullptr);
}

void c4_ColumnData::freeAllSegments() {
  for (int slot = 0; slot < segments_.count(); ++slot) freeSegment(slot);
  segments_.setCount(0);
  gap_ = 0;
  slack_ = 0;
  mapLow_ = 0;
  mapHigh_ = 0;
}

void c4_ColumnData::keepAs(int position) {
  position_ = position;
  dirty_ = false;
}

void c4_ColumnData::releaseSegments() {
  if (dirty_) {
    for (int slot = 0; slot < segments_.count(); ++slot) {
      if (borrowed(segmentAt(slot))) writableSegment(slot);
    }
    mapLow_ = 0;
    mapHigh_ = 0;
    return;
  }
  freeAllSegments();
  if (size_ == 0) position_ = 0;
}

// --- Byte access ---

uint8_t* c4_ColumnData::writableSegment(int slot) {
  uint8_t* segment = segmentAt(slot);
  if (!borrowed(segment)) return segment;
  const int length = slotLength(slot);
  uint8_t* copy = new uint8_t[length];
  std::memcpy(copy, segment, length);
  segments_.setAt(slot, copy);
  return copy;
}

uint8_t* c4_ColumnData::writablePtr(int offset) {
  ensureLoaded();
  dirty_ = true;
  const int p = physical(offset);
  return writableSegment(p >> kSegmentBits) + (p & kSegmentMask);
}

int c4_ColumnData::contiguousAt(int offset) {
  if (offset < 0) return 0;
  ensureLoaded();
  if (offset >= size_) return 0;
  const int sideEnd = offset < gap_ ? gap_ : size_;
  return std::min(sideEnd - offset, roomInSegment(physical(offset)));
}

int c4_ColumnData::adjacentAt(int offset, int limit) {
  int run = contiguousAt(offset);
  if (run == 0) return 0;
  const uintptr_t start = reinterpret_cast<uintptr_t>(readPtr(offset));
  while (run < limit) {
    const int next = contiguousAt(offset + run);
    if (next == 0 ||
        reinterpret_cast<uintptr_t>(readPtr(offset + run)) != start + run) {
      break;
    }
    run += next;
  }
  return std::min(run, std::max(limit, 0));
}

const uint8_t* c4_ColumnData::readRange(int offset, int length,
                                        c4_ByteBuf& buffer, bool forceCopy) {
  static const uint8_t kNoBytes[1] = {0};
  ensureLoaded();  // loading may assemble a size of its own
  if (offset < 0 || length < 0 || int64_t(offset) + length > size_) {
    return nullptr;
  }
  if (length == 0) return kNoBytes;
  if (!forceCopy && contiguousAt(offset) >= length) return readPtr(offset);
  uint8_t* out = buffer.setBuffer(length);
  for (int done = 0, n; done < length; done += n) {
    n = std::min(contiguousAt(offset + done), length - done);  // > 0
    std::memcpy(out + done, readPtr(offset + done), n);
  }
  return out;
}

bool c4_ColumnData::writeRange(int offset, const c4_ByteBuf& bytes) {
  const int length = bytes.size();
  ensureLoaded();
  if (offset < 0 || int64_t(offset) + length > size_) return false;
  for (int done = 0, n; done < length; done += n) {
    n = std::min(contiguousAt(offset + done), length - done);  // > 0
    std::memmove(writablePtr(offset + done), bytes.data() + done, n);
  }
  return true;
}

// --- Physical moves ---

void c4_ColumnData::copyPhysical(int to, int from, int length) {
  if (length <= 0 || to == from) return;
  if (to < from) {
    // Downwards: front to back, so no source byte is overwritten unread.
    while (length > 0) {
      const int n = std::min({length, roomInSegment(from), roomInSegment(to)});
      uint8_t* target =
          writableSegment(to >> kSegmentBits) + (to & kSegmentMask);
      std::memmove(target,
                   segmentAt(from >> kSegmentBits) + (from & kSegmentMask), n);
      to += n;
      from += n;
      length -= n;
    }
  } else {
    // Upwards: back to front.
    to += length;
    from += length;
    while (length > 0) {
      const int n = std::min({length, roomBefore(from), roomBefore(to)});
      to -= n;
      from -= n;
      length -= n;
      uint8_t* target =
          writableSegment(to >> kSegmentBits) + (to & kSegmentMask);
      std::memmove(target,
                   segmentAt(from >> kSegmentBits) + (from & kSegmentMask), n);
    }
  }
}

void c4_ColumnData::fillPhysical(int at, int length, uint8_t value) {
  while (length > 0) {
    const int n = std::min(length, roomInSegment(at));
    std::memset(writableSegment(at >> kSegmentBits) + (at & kSegmentMask),
                value, n);
    at += n;
    length -= n;
  }
}

// --- Gap mechanics ---

void c4_ColumnData::moveGap(int offset) {
  if (slack_ == 0) {
    gap_ = offset;
  } else if (gap_ < offset) {
    copyPhysical(gap_, gap_ + slack_, offset - gap_);
    gap_ = offset;
  } else if (offset < gap_) {
    // Moving the bytes in front of the gap costs gap - offset; closing the
    // gap costs the tail, and a later insert at offset then copies the
    // bytes in front of it within its segment.
    if ((offset & kSegmentMask) + (size_ - gap_) < gap_ - offset) {
      closeGap();
    } else {
      copyPhysical(offset + slack_, offset, gap_ - offset);
    }
    gap_ = offset;
  }
}

void c4_ColumnData::closeGap() {
  if (slack_ == 0) {
    gap_ = size_;
    return;
  }
  moveGap(size_);
  // The gap now runs from size_ to the physical end: every slot after the
  // one holding byte size_ holds gap bytes only, and so does that slot
  // itself when size_ lies on a segment boundary.
  const int slot = size_ >> kSegmentBits;
  removeSlots(slot + 1, lastSlot() - slot);
  if ((size_ & kSegmentMask) == 0) freeSegment(slot);
  slack_ = 0;
}

// An allocation that fails takes the new slots and the segments made so
// far back out before the failure travels on, so the column is as it was.
void c4_ColumnData::insertSegments(int slot, int n) {
  segments_.insertAt(slot, nullptr, n);
  try {
    for (int i = 0; i < n; ++i)
      segments_.setAt(slot + i, new uint8_t[kSegmentSize]());
  } catch (...) {
    removeSlots(slot, n);
    throw;
  }
}

void c4_ColumnData::removeSlots(int first, int n) {
  if (n <= 0) return;
  for (int slot = first; slot < first + n; ++slot) freeSegment(slot);
  segments_.removeAt(first, n);
}

void c4_ColumnData::growGap(int count) {
  const int n = (count + kSegmentMask) >> kSegmentBits;
  const int slot = gap_ >> kSegmentBits;
  const int inFront = gap_ & kSegmentMask;
  if (inFront == 0) {
    // The gap starts on a segment boundary: new segments extend it there.
    insertSegments(slot, n);
  } else if (gap_ + slack_ >= (slot + 1) << kSegmentBits) {
    // The gap runs to the end of its segment: extend it after that segment.
    insertSegments(slot + 1, n);
  } else {
    // The gap lies inside one segment: new segments go in front of it and
    // the bytes before the gap move into the first of them.
    insertSegments(slot, n);
    std::memcpy(segmentAt(slot), segmentAt(slot + n), inFront);
  }
  slack_ += n << kSegmentBits;
}

bool c4_ColumnData::insertBytes(int offset, int count, bool zeroFill) {
  ensureLoaded();
  if (offset < 0 || offset > size_ || count < 0 || count > kMaxSize - size_) {
    return false;
  }
  if (count == 0) return true;
  dirty_ = true;
  moveGap(offset);
  if (slack_ < count) growGap(count - slack_);
  gap_ += count;
  slack_ -= count;
  size_ += count;
  if (zeroFill) fillPhysical(offset, count, 0);
  trimTail();
  DORVANE_ASSERT(slack_ < kSegmentSize &&
                 lastSlot() == physicalSize() >> kSegmentBits);
  return true;
}

bool c4_ColumnData::removeBytes(int offset, int count) {
  ensureLoaded();
  if (offset < 0 || count < 0 || int64_t(offset) + count > size_) return false;
  if (count == 0) return true;
  dirty_ = true;
  // A gap inside the removed range stays where it is.
  if (gap_ < offset) {
    moveGap(offset);
  } else if (gap_ > offset + count) {
    moveGap(offset + count);
  }
  // The removed bytes join the gap.
  gap_ = offset;
  slack_ += count;
  size_ -= count;
  shrinkGap();
  trimTail();
  DORVANE_ASSERT(slack_ < kSegmentSize &&
                 lastSlot() == physicalSize() >> kSegmentBits);
  return true;
}

void c4_ColumnData::shrinkGap() {
  dropSegmentsInsideGap();
  dropTrailingGapSegment();
  if (slack_ >= kSegmentSize) {
    pullTailIntoGapSegment();
    dropSegmentsInsideGap();
    dropTrailingGapSegment();
  }
}

void c4_ColumnData::dropSegmentsInsideGap() {
  // Segments first..end-1 lie wholly inside the gap; none of them is the
  // last slot, so each is a full segment.
  const int first = (gap_ + kSegmentMask) >> kSegmentBits;
  const int end = (gap_ + slack_) >> kSegmentBits;
  if (end <= first) return;
  removeSlots(first, end - first);
  slack_ -= (end - first) << kSegmentBits;
}

void c4_ColumnData::dropTrailingGapSegment() {
  if (gap_ != size_) return;  // data follows the gap
  const int last = lastSlot();
  if (segmentAt(last) == nullptr || (last << kSegmentBits) < gap_) return;
  // The last segment holds gap bytes only.
  slack_ -= slotLength(last);
  freeSegment(last);
}

void c4_ColumnData::pullTailIntoGapSegment() {
  // With no whole segment inside it, a gap of 4096 bytes or more starts
  // inside segment s and ends inside segment s + 1. Moving the data that
  // follows it in s + 1 down to its start leaves s + 1 wholly in the gap.
  const int slot = gap_ >> kSegmentBits;
  const int gapEnd = gap_ + slack_;
  if ((gapEnd >> kSegmentBits) != slot + 1) return;
  const int segmentEnd = std::min((slot + 2) << kSegmentBits, physicalSize());
  const int n = segmentEnd - gapEnd;
  copyPhysical(gap_, gapEnd, n);
  gap_ += n;
}

void c4_ColumnData::trimTail() {
  const int gapEnd = gap_ + slack_;
  if (slack_ == 0 || (gapEnd & kSegmentMask) != 0 ||
      gapEnd < size_ + kTrimDistance) {
    return;
  }
  const int tail = size_ - gap_;
  const int last = lastSlot();
  if (tail == 0 || segmentAt(last) == nullptr) return;
  // The tail (shorter than a segment) fills the start of the last segment,
  // which begins at gapEnd; it moves to just below gapEnd.
  copyPhysical(gapEnd - tail, gapEnd, tail);
  freeSegment(last);
  slack_ -= tail;
}

// --- Saving and checking ---

void c4_ColumnData::saveTo(c4_Strategy& strategy, int filePosition) {
  DORVANE_ASSERT(checkLayout());
  c4_ColumnRuns runs(*this, 0, size_);
  while (runs.next(kSegmentSize)) {
    strategy.dataWrite(filePosition, runs.runPtr(), runs.runLength());
    if (strategy.failure != 0) return;
    filePosition += runs.runLength();
  }
}

bool c4_ColumnData::checkLayout() const {
  if (!isLoaded()) return slack_ == 0;
  if (size_ < 0 || size_ > kMaxSize || gap_ < 0 || gap_ > size_ || slack_ < 0 ||
      slack_ >= kSegmentSize) {
    return false;
  }
  const int physicalEnd = physicalSize();
  if (lastSlot() != physicalEnd >> kSegmentBits) return false;
  for (int slot = 0; slot < lastSlot(); ++slot) {
    if (segmentAt(slot) == nullptr) return false;
  }
  return (segmentAt(lastSlot()) == nullptr) ==
         ((physicalEnd & kSegmentMask) == 0);
}
