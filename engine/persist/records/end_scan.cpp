// The backward scan that locates a datafile from its end (see end_scan.h).

#include "persist/records/end_scan.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "core/strategy.h"
#include "persist/records/end_record.h"
#include "persist/records/header.h"
#include "persist/records/interrupted_commit.h"

namespace {

// The legacy scan covers this many bytes: from relative position 0, or from
// the start of the file when the scan ran past it.
const int64_t kLegacyWindow = 4096;

}  // namespace

int c4_EndScan::locate(c4_Strategy& strategy, int end) {
  const int from = end >= 0 ? end : strategy.fileSize();
  if (from < 0) return -1;
  const c4_EndScan::Result found =
      c4_EndScan(strategy).run(int64_t(from) - strategy.baseOffset);
  if (!found.found) return -1;
  strategy.bytesFlipped = found.bigEndian != c4_HostIsBigEndian();
  const int result = int(found.end + strategy.baseOffset);
  if (end >= 0) {
    strategy.lostReads = 0;  // everything is read anew from here
    strategy.setBase(int(strategy.baseOffset + found.header));
    strategy.rootPos = found.rootPos;
    strategy.rootLen = found.rootLen;
  }
  return result;
}

int c4_EndScan::locateAtStart(c4_Strategy& strategy, int size, bool* damaged) {
  *damaged = false;
  const int64_t start = -int64_t(strategy.baseOffset);
  uint8_t bytes[c4_Header::kSize];
  if (size < c4_Header::kSize || start < INT_MIN ||
      strategy.dataRead(int(start), bytes, c4_Header::kSize) !=
          c4_Header::kSize) {
    return -1;
  }
  const c4_Header header(bytes);
  if (!header.isDatafileHeader() || header.isLegacy()) return -1;
  // The first commit of a datafile writes its back-pointer at the new end
  // first and the header with a length 8 past it.
  uint8_t tail[c4_EndRecord::kSize];
  if (size >= 2 * c4_EndRecord::kSize &&
      strategy.dataRead(int(start + size - c4_EndRecord::kSize), tail,
                        c4_EndRecord::kSize) == c4_EndRecord::kSize) {
    const c4_EndRecord last(tail);
    if (last.isBackPointer() && last.offset() == size - c4_EndRecord::kSize &&
        int64_t(header.length()) == int64_t(size) + c4_EndRecord::kSize) {
      return -1;
    }
  }
  const int end = searchTail(strategy, header.length(), size);
  *damaged = end < 0;
  return end;
}

int c4_EndScan::searchTail(c4_Strategy& strategy, int64_t lowest, int size) {
  const int64_t records = 2 * c4_EndRecord::kSize;
  const int64_t low = std::max<int64_t>(
      {lowest, int64_t(size) - kTrailingWindow, c4_Header::kSize + records});
  if (low > size) return -1;
  std::vector<uint8_t> block(size_t(size - low + records));
  const int64_t blockStart = low - records - strategy.baseOffset;
  if (blockStart < INT_MIN ||
      strategy.dataRead(int(blockStart), block.data(), int(block.size())) !=
          int(block.size())) {
    return -1;
  }
  for (int64_t x = size; x >= low; --x) {
    if (!c4_EndRecord::endsDatafile(block.data() + (x - low), x)) continue;
    if (locate(strategy, int(x)) == x) return int(x);
  }
  return -1;
}

c4_EndScan::c4_EndScan(c4_Strategy& strategy)
    : strategy_(strategy),
      origin_(-int64_t(strategy.baseOffset)),
      pos_(0),
      end_(0),
      legacyLimit_(kLegacyWindow),
      legacyStart_(0),
      legacyLoaded_(false),
      rootPos_(0),
      rootLen_(-1) {}

c4_EndScan::Result c4_EndScan::run(int64_t start) {
  Result result;
  pos_ = start;
  end_ = start;
  State state = kLastRecord;
  uint8_t record[c4_EndRecord::kSize];
  while (state != kDone) {
    pos_ -= c4_EndRecord::kSize;
    if (pos_ < origin_ && state != kLegacyScan) {
      pos_ = origin_;
      legacyLimit_ = std::min(kLegacyWindow, origin_ + kLegacyWindow);
      state = kLegacyScan;
    }
    const bool read = state == kLegacyScan ? readLegacyCandidate(pos_, record)
                                           : readRecord(pos_, record);
    if (!read) return result;
    state = step(state, record);
    if (state == kFailed) return result;
  }
  result.found = true;
  // A legacy datafile has no end records: when the scan passed its header
  // on the way back, its end is where the scan began.
  result.end = end_ >= pos_ + c4_Header::kSize ? end_ : start;
  result.header = pos_;
  result.rootPos = rootPos_;
  result.rootLen = rootLen_;
  result.bigEndian = c4_Header(record).bigEndian();
  return result;
}

c4_EndScan::State c4_EndScan::step(State state, const uint8_t* record) {
  switch (state) {
    case kLastRecord:
      return atLastRecord(record);
    case kBackPointer:
      return atBackPointer(record);
    case kHeader:
      return atHeader(record);
    case kLegacyScan:
      return atLegacyCandidate(record);
    default:
      return kFailed;
  }
}

c4_EndScan::State c4_EndScan::atLastRecord(const uint8_t* bytes) {
  const c4_EndRecord record(bytes);
  if (record.isSkip()) {
    if (!skipTarget(record, &pos_)) return kFailed;
    end_ = pos_;
    return kLastRecord;
  }
  if (record.isRoot()) {
    rootPos_ = record.offset();
    rootLen_ = record.size();
    return kBackPointer;
  }
  pos_ = c4_Header::kSize;
  return kLegacyScan;
}

// The offset of a back-pointer is its distance from the datafile's header.
c4_EndScan::State c4_EndScan::atBackPointer(const uint8_t* bytes) {
  const c4_EndRecord record(bytes);
  if (!record.isSkip()) return kFailed;
  pos_ = pos_ + c4_EndRecord::kSize - record.offset();
  return kHeader;
}

c4_EndScan::State c4_EndScan::atHeader(const uint8_t* bytes) {
  if (c4_Header(bytes).isDatafileHeader()) return kDone;
  pos_ = c4_Header::kSize;
  return kLegacyScan;
}

// Each pass moves 8 bytes forward: 16 here, less the 8 of the loop.
c4_EndScan::State c4_EndScan::atLegacyCandidate(const uint8_t* bytes) {
  const c4_Header header(bytes);
  if (header.isLegacy()) {
    rootPos_ = header.legacyRootPos();
    rootLen_ = -1;
    return kDone;
  }
  pos_ += 2 * c4_Header::kSize;
  return pos_ > legacyLimit_ ? kFailed : kLegacyScan;
}

bool c4_EndScan::skipTarget(const c4_EndRecord& record, int64_t* target) {
  const int64_t headerPos = pos_ - record.offset();
  *target = headerPos;
  if (!record.isBackPointer() || headerPos < origin_) return true;
  uint8_t bytes[c4_Header::kSize];
  if (!readRecord(headerPos, bytes)) return false;
  const c4_Header header(bytes);
  if (!header.isDatafileHeader()) return true;
  const int64_t previous =
      c4_InterruptedCommit(strategy_, headerPos, header, record.offset())
          .previousEnd();
  if (previous < 0) return false;
  *target = headerPos + previous;
  return true;
}

bool c4_EndScan::readRecord(int64_t pos, uint8_t* record) {
  if (pos < INT_MIN || pos > INT_MAX) return false;
  return strategy_.dataRead(int(pos), record, c4_EndRecord::kSize) ==
         c4_EndRecord::kSize;
}

// The legacy scan tests up to 512 positions in a row: the rest of its
// window is read once, when the first candidate is not already there, so
// that a file without a datafile costs one read instead of one per step.
bool c4_EndScan::readLegacyCandidate(int64_t pos, uint8_t* record) {
  const int64_t end = pos + c4_EndRecord::kSize;
  const bool held =
      pos >= legacyStart_ && end <= legacyStart_ + int64_t(legacyBytes_.size());
  if (!held) {
    // Past the end of a window read before: the file ends there.
    if (legacyLoaded_ && pos >= legacyStart_) return false;
    if (pos < INT_MIN || end > legacyLimit_) {
      return readRecord(pos, record);
    }
    legacyLoaded_ = true;
    legacyStart_ = pos;
    legacyBytes_.resize(size_t(legacyLimit_ - pos));
    const int got = strategy_.dataRead(int(pos), legacyBytes_.data(),
                                       int(legacyBytes_.size()));
    legacyBytes_.resize(size_t(std::max(got, 0)));
    if (end > legacyStart_ + int64_t(legacyBytes_.size())) return false;
  }
  std::memcpy(record, legacyBytes_.data() + (pos - legacyStart_),
              c4_EndRecord::kSize);
  return true;
}
