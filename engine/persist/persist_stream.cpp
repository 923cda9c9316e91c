// Whole datafiles through streams: c4_Persist::loadFromStream and
// c4_Persist::saveToStream (see persist.h).
//
// A streamed datafile has the format of one in a file, laid out from
// position 0: the header (whose length tells how many bytes follow), the
// columns packed one after another, the structure section, then the
// back-pointer and the root record.

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "core/byte_order.h"
#include "core/handler_seq.h"
#include "core/stream.h"
#include "persist/commit/save_walk.h"
#include "persist/io/stream_strategy.h"
#include "persist/persist.h"
#include "persist/records/end_record.h"
#include "persist/records/header.h"

namespace {

// The shortest datafile: a header, a structure section of one byte, and
// the two end records.
const uint32_t kShortestDatafile =
    c4_Header::kSize + 1 + 2 * c4_EndRecord::kSize;

// Bytes are collected in pieces of this size, so that memory grows with
// what the stream delivers, never with what its header claims.
const int kPiece = 64 * 1024;

// Reads exactly len bytes, or fewer when the stream ends.
int readFully(c4_Stream& stream, uint8_t* buf, int len) {
  int done = 0;
  while (done < len) {
    const int n = stream.read(buf + done, len - done);
    if (n <= 0) break;
    done += std::min(n, len - done);
  }
  return done;
}

// The datafile's bytes after its header, or false when the stream ends
// before all of them arrived.
bool readBody(c4_Stream& stream, int64_t length,
              std::vector<std::vector<uint8_t>>& pieces) {
  for (int64_t left = length; left > 0;) {
    const int want = int(std::min<int64_t>(left, kPiece));
    std::vector<uint8_t> piece(static_cast<size_t>(want));
    if (readFully(stream, piece.data(), want) != want) return false;
    pieces.push_back(std::move(piece));
    left -= want;
  }
  return true;
}

}  // namespace

c4_HandlerSeq* c4_Persist::loadFromStream(c4_Stream& stream) {
  uint8_t head[c4_Header::kSize];
  if (readFully(stream, head, c4_Header::kSize) != c4_Header::kSize) {
    return nullptr;
  }
  // A legacy header holds no length, so the stream's end is unknown.
  const c4_Header header(head);
  const uint32_t length = header.length();
  if (!header.isHeader() || header.isLegacy() || length < kShortestDatafile ||
      length > uint32_t(INT_MAX)) {
    return nullptr;
  }
  std::vector<std::vector<uint8_t>> pieces;
  if (!readBody(stream, int64_t(length) - c4_Header::kSize, pieces)) {
    return nullptr;
  }

  auto strategy = std::make_unique<c4_StreamStrategy>(int(length));
  if (!strategy->isValid()) return nullptr;
  strategy->bytesFlipped = header.bigEndian() != c4_HostIsBigEndian();
  strategy->dataWrite(0, head, c4_Header::kSize);
  for (std::vector<uint8_t>& piece : pieces) {
    strategy->dataWrite(strategy->fileSize(), piece.data(), int(piece.size()));
    std::vector<uint8_t>().swap(piece);
  }

  c4_Persist* persist =
      new c4_Persist(strategy.release(), true, c4_OpenMode::kReadOnly);
  c4_HandlerSeq* root = persist->newRoot();  // owns persist from now on
  if (!persist->locateRoot() || persist->strategy_->rootLen < 0 ||
      !persist->loadCurrent()) {
    delete root;
    return nullptr;
  }
  return root;
}

bool c4_Persist::saveToStream(c4_Stream& stream, c4_HandlerSeq& root) {
  c4_StreamStrategy strategy(&stream);
  if (c4_Persist* persist = root.persistence()) {
    strategy.bytesFlipped = persist->strategy()->bytesFlipped;
  }
  c4_SaveWalk walk(strategy, true, c4_OpenMode::kReadOnly, nullptr);
  c4_ByteBuf scratch;
  walk.commitWalk(root, nullptr, scratch);
  return strategy.failure == 0;
}
