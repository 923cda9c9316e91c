// Fuzz inputs of a datafile and its commit-aside log (see
// robust_aside_input.h).

#include "testing/robust_aside_input.h"

#include <cstring>

#include "persist/storage_root.h"
#include "testing/persist_sample.h"
#include "testing/robust_mapped_strategy.h"

namespace {

// An input is "ASIDE", the main image's length as 4 big-endian bytes, the main image, then the log
// to the end.
const char kMark[] = "ASIDE";
const size_t kMarkSize = sizeof(kMark) - 1;
const size_t kHeadSize = kMarkSize + 4;

}  // namespace

std::vector<uint8_t> RobustAsideInput::compose() const {
  std::vector<uint8_t> out(kMark, kMark + kMarkSize);
  const uint32_t n = uint32_t(main.size());
  // Big-endian: a main of 300 bytes gives 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(uint8_t(n >> shift));
  out.insert(out.end(), main.begin(), main.end());
  out.insert(out.end(), log.begin(), log.end());
  return out;
}

bool RobustAsideInput::split(const uint8_t* data, size_t size) {
  if (size < kHeadSize || std::memcmp(data, kMark, kMarkSize) != 0)
    return false;
  size_t n = 0;
  for (size_t i = kMarkSize; i < kHeadSize; ++i) n = (n << 8) | data[i];
  // The length is checked against the bytes after the header before use, so a length past the
  // input is rejected; size - kHeadSize cannot underflow after the check above.
  if (n > size - kHeadSize) return false;
  main.assign(data + kHeadSize, data + kHeadSize + n);
  log.assign(data + kHeadSize + n, data + size);
  return true;
}

RobustAsideInput RobustAsideInput::sample() {
  // Six rows with a 5000-byte note on rows 0 and 3, so the image holds memos as well as small
  // notes.
  const PersistSample small = {6, 3, 5000};
  RobustMappedStrategy mainImage({});
  RobustMappedStrategy logImage({});
  {
    // Each storage lives in its own scope, so it is destroyed before the next one opens the same
    // image and before the bytes are copied out.
    c4_StorageRoot db(&mainImage, false, c4_OpenMode::kReadWrite);
    FillSample(db, small);
    db.commit();
  }
  {
    c4_StorageRoot log(&logImage, false, c4_OpenMode::kReadWrite);
    c4_StorageRoot db(&mainImage, false, c4_OpenMode::kReadOnly);
    // main is open read-only here, and its two change commits are made with log set aside through
    // setAside.
    db.setAside(log);
    for (int step = 1; step <= 2; ++step) {
      ChangeSample(db, small, step);
      db.commit();
    }
    // The log storage is committed last, after both steps, while it is still open.
    log.commit();
  }
  RobustAsideInput input;
  input.main = mainImage.bytes();
  input.log = logImage.bytes();
  return input;
}
