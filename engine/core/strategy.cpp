// The base strategy: holds nothing and fails every transfer; also the
// mapping window and base offset shared by all strategies.

#include "core/strategy.h"

#include <climits>

#include "core/check.h"

namespace {

// a - b, held within the range of int.
int clampedDifference(int a, int b) {
  const int64_t d = int64_t(a) - b;
  return d > INT_MAX ? INT_MAX : d < INT_MIN ? INT_MIN : int(d);
}

}  // namespace

c4_Strategy::c4_Strategy()
    : bytesFlipped(false),
      failure(0),
      mapStart(nullptr),
      dataSize(0),
      baseOffset(0),
      rootPos(-1),
      rootLen(-1),
      lostReads(0),
      mapOrigin_(nullptr),
      mapLength_(0) {}

c4_Strategy::~c4_Strategy() {}

bool c4_Strategy::isValid() const { return false; }

int c4_Strategy::dataRead(int, void*, int) {
  ++failure;
  return -1;
}

void c4_Strategy::dataWrite(int, const void*, int) { ++failure; }

void c4_Strategy::dataCommit(int) {}

void c4_Strategy::dataSync() {}

void c4_Strategy::dataShorten(int) {}

int c4_Strategy::systemError() const { return 0; }

void c4_Strategy::resetFileMapping() {}

int c4_Strategy::fileSize() { return dataSize; }

int c4_Strategy::knownFileSize() { return fileSize(); }

int c4_Strategy::strategyFlag() { return 1; }

void c4_Strategy::setBase(int newBase) {
  const int delta = clampedDifference(newBase, baseOffset);
  baseOffset = newBase;
  if (mapOrigin_ != nullptr) {
    placeMapWindow();
    return;
  }
  // No region known: shift a window that a derived strategy set directly,
  // dropping it when the base leaves it.
  if (mapStart != nullptr && (delta < 0 || delta > dataSize)) {
    mapStart = nullptr;
    dataSize = 0;
    return;
  }
  if (mapStart != nullptr) mapStart += delta;
  dataSize = clampedDifference(dataSize, delta);
}

const uint8_t* c4_Strategy::mappedRange(int pos, int len) const {
  if (mapStart == nullptr || pos < 0 || len < 0) return nullptr;
  DORVANE_ASSERT(windowIsSound());
  if (int64_t(pos) + len > dataSize) return nullptr;
  return mapStart + pos;
}

void c4_Strategy::setMappedRegion(const uint8_t* origin, int length) {
  mapOrigin_ = length > 0 ? origin : nullptr;
  mapLength_ = mapOrigin_ != nullptr ? length : 0;
  if (mapOrigin_ == nullptr) {
    mapStart = nullptr;
    dataSize = 0;
    return;
  }
  placeMapWindow();
}

void c4_Strategy::placeMapWindow() {
  if (mapOrigin_ == nullptr) return;
  const bool inside = baseOffset >= 0 && baseOffset <= mapLength_;
  mapStart = inside ? mapOrigin_ + baseOffset : nullptr;
  dataSize = inside ? mapLength_ - baseOffset : 0;
}

// mapStart and dataSize are open to derived strategies; a window they set
// must still lie where the region and the base put it.
bool c4_Strategy::windowIsSound() const {
  if (mapStart == nullptr) return dataSize == 0;
  if (dataSize < 0) return false;
  if (mapOrigin_ == nullptr) return true;  // a window set directly
  return mapStart == mapOrigin_ + baseOffset &&
         int64_t(dataSize) == int64_t(mapLength_) - baseOffset;
}
