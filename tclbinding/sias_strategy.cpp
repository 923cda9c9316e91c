// SiasStrategy: transfers on one bytes cell (see sias_strategy.h).

#include "tclbinding/sias_strategy.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/byte_buf.h"

namespace {

// The largest position a cell's bytes can reach.
const int64_t kCellLimit = INT_MAX;

}  // namespace

SiasStrategy::SiasStrategy(const c4_StorageRoot& storage,
                           const c4_ViewHandle& view, const c4_Prop& prop,
                           int row)
    : storage_(storage), view_(view), prop_(prop), row_(row), position_(0) {
  mapDirectly();
}

SiasStrategy::~SiasStrategy() {
  view_ = c4_ViewHandle();
  setMappedRegion(nullptr, 0);
  if (channel != nullptr) Tcl_UnregisterChannel(interp, channel);
}

// Only a cell held in a column of its own can lie in the mapping: access
// without copying then yields an address into it, and the whole cell when
// its bytes follow one another there.
void SiasStrategy::mapDirectly() {
  const c4_Strategy* beneath = storage_.strategy();
  if (beneath == nullptr || !beneath->isMapped() || !cellExists()) return;
  const c4_CellRef ref = cell();
  const int size = ref.size();
  const c4_ByteBuf bytes = ref.access(0, 0, true);
  if (size <= 0 || bytes.size() != size) return;
  const uintptr_t low = reinterpret_cast<uintptr_t>(beneath->mapStart);
  const uintptr_t at = reinterpret_cast<uintptr_t>(bytes.data());
  if (at < low || at - low >= uintptr_t(beneath->dataSize) ||
      at - low + uintptr_t(size) > uintptr_t(beneath->dataSize)) {
    return;
  }
  setMappedRegion(bytes.data(), size);
}

bool SiasStrategy::cellExists() const {
  if (alive_ && !alive_()) return false;
  return row_ >= 0 && row_ < view_.rowCount();
}

int64_t SiasStrategy::cellSize() const {
  return cellExists() ? cell().size() : -1;
}

int SiasStrategy::dataRead(int pos, void* buf, int len) {
  if (pos != -1) position_ = pos;
  if (position_ < 0 || cellSize() < 0) return -1;
  const c4_CellRef ref = cell();
  int total = 0;
  while (total < len && position_ + total < kCellLimit) {
    const c4_ByteBuf piece =
        ref.access(int(position_ + total), len - total, true);
    if (piece.size() <= 0) break;
    const int n = std::min(piece.size(), len - total);
    std::memcpy(static_cast<uint8_t*>(buf) + total, piece.data(), size_t(n));
    total += n;
  }
  position_ += total;
  return total;
}

void SiasStrategy::dataWrite(int pos, const void* buf, int len) {
  if (pos != -1) position_ = pos;
  if (writeAt(position_, buf, len)) {
    position_ += len;
  } else {
    ++failure;
  }
}

bool SiasStrategy::writeAt(int64_t pos, const void* buf, int len) {
  if (pos < 0 || len < 0 || pos + len > kCellLimit || !cellExists())
    return false;
  // The write may move the column the direct mapping was taken from.
  resetFileMapping();
  return cell().modify(c4_ByteBuf(buf, len), int(pos), 0);
}

void SiasStrategy::dataCommit(int limit) {
  if (limit > 0 && cellSize() >= 0 && cellSize() < limit &&
      !writeAt(limit, nullptr, 0)) {
    ++failure;
  }
}

void SiasStrategy::resetFileMapping() { setMappedRegion(nullptr, 0); }

int SiasStrategy::fileSize() {
  const int64_t size = cellSize();
  return size < 0 ? -1 : int(size);
}
