// The two-pass save walk of a commit or a serializing save (see
// save_walk.h).

#include "persist/commit/save_walk.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/byte_buf.h"
#include "core/column_data.h"
#include "core/column_runs.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/strategy.h"
#include "core/varint.h"
#include "persist/aside/aside_log.h"
#include "persist/commit/space_map.h"
#include "persist/io/sync_datafile.h"
#include "persist/persist.h"
#include "persist/records/end_record.h"
#include "persist/records/header.h"

namespace {

// A datafile that would hold nothing but its header and an empty root
// structure (at most 3 bytes from position 8) is not written.
const int32_t kEmptyDatafile = 11;

// Whether the column holds exactly the bytes of buf.
bool sameBytes(c4_ColumnData& column, const c4_ByteBuf& buf) {
  if (column.columnSize() != buf.size()) return false;
  c4_ColumnRuns runs(column, 0, column.columnSize());
  int at = 0;
  while (runs.next()) {
    if (std::memcmp(runs.runPtr(), buf.data() + at, size_t(runs.runLength())))
      return false;
    at += runs.runLength();
  }
  return true;
}

c4_ByteBuf copyOf(c4_ColumnData& column) {
  c4_ByteBuf scratch;
  const uint8_t* bytes = column.readRange(0, column.columnSize(), scratch);
  return c4_ByteBuf(bytes, column.columnSize(), true);
}

}  // namespace

c4_SaveWalk::c4_SaveWalk(c4_Strategy& strategy, bool serial, c4_OpenMode mode,
                         const c4_SpaceMap* map, c4_AsideLog* aside)
    : strategy_(strategy),
      walkColumn_(nullptr),
      next_(nullptr),
      firstPass_(true),
      serial_(serial),
      mode_(mode),
      broken_(false),
      depth_(0),
      nextPlacement_(0),
      aside_(aside),
      buffered_(0) {
  // Mode 1 allocates from a copy, so a commit that writes nothing leaves
  // the storage's map untouched.
  if (mode == c4_OpenMode::kReadWrite && map != nullptr && !serial) {
    current_ = std::make_unique<c4_SpaceMap>(*map);
    fresh_ = std::make_unique<c4_SpaceMap>();
    next_ = fresh_.get();
  } else {
    current_ = std::make_unique<c4_SpaceMap>();
    next_ = current_.get();
  }
}

c4_SaveWalk::~c4_SaveWalk() {}

// --- Emitting numbers and bytes ---

void c4_SaveWalk::storeValue(int32_t n) {
  if (walkColumn_ == nullptr) return;
  if (kBufferSize - buffered_ < 11) flushBuffer();
  buffered_ += c4_Varint::encode(n, buffer_ + buffered_);
}

void c4_SaveWalk::writeBytes(const void* buf, int len) {
  if (walkColumn_ == nullptr || len <= 0) return;
  if (len <= kBufferSize - buffered_) {
    std::memcpy(buffer_ + buffered_, buf, size_t(len));
    buffered_ += len;
    return;
  }
  flushBuffer();
  const int at = walkColumn_->columnSize();
  if (!walkColumn_->insertBytes(at, len, false)) {
    broken_ = true;
    return;
  }
  walkColumn_->writeRange(at, c4_ByteBuf(buf, len));
}

void c4_SaveWalk::flushBuffer() {
  const int n = buffered_;
  buffered_ = 0;
  if (n == 0 || walkColumn_ == nullptr) return;
  const int at = walkColumn_->columnSize();
  if (!walkColumn_->insertBytes(at, n, false)) {
    broken_ = true;
    return;
  }
  walkColumn_->writeRange(at, c4_ByteBuf(buffer_, n));
}

c4_ColumnData* c4_SaveWalk::setWalkColumn(c4_ColumnData* column) {
  flushBuffer();
  c4_ColumnData* previous = walkColumn_;
  walkColumn_ = column;
  return previous;
}

// --- Columns and tables ---

bool c4_SaveWalk::commitColumn(c4_ColumnData& column) {
  if (aside_ != nullptr) return commitAsideColumn(column);
  const int32_t size = column.columnSize();
  int32_t position = column.filePosition();
  // A column with bytes but no place in the datafile is written like a
  // changed one, so that no location of the new generation names
  // position 0 or a commit-aside record.
  const bool changed = serial_ || column.isDirty() || position <= 0;
  storeValue(size);
  if (size == 0) return changed;
  if (firstPass_) {
    if (changed) position = current_->allocate(size);
    if (position <= 0) broken_ = true;
    next_->occupy(position, size);
    placements_.push_back({position, size});
  } else if (nextPlacement_ < placements_.size() &&
             placements_[nextPlacement_].size == size) {
    position = placements_[nextPlacement_++].position;
    if (changed && !broken_) {
      column.saveTo(strategy_, position);
      if (!serial_) written_.emplace_back(&column, position);
    }
  } else {
    // The passes disagree: the layout of the first cannot be trusted.
    broken_ = true;
  }
  storeValue(position);
  return changed;
}

void c4_SaveWalk::commitSequence(c4_HandlerSeq& seq, bool withDescription) {
  storeValue(0);
  if (withDescription) {
    const char* text = seq.structureText();
    const int length = text != nullptr ? int(std::strlen(text)) : 0;
    storeValue(length);
    writeBytes(text, length);
  }
  const int rows = seq.rowCount();
  storeValue(rows);
  if (rows <= 0) return;
  if (!loadable(rows)) {
    broken_ = true;
    return;
  }
  ++depth_;
  const int described = std::min(seq.fieldCount(), seq.handlerCount());
  for (int c = 0; c < described; ++c) seq.handlerAt(c)->commitTo(*this);
  --depth_;
}

// Loading refuses a table with more rows than a stored table may claim
// and reads tables nested deeper than kMaxStoredDepth as empty. Writing
// such a table would lose it, so the walk fails instead.
bool c4_SaveWalk::loadable(int rows) const {
  return rows <= c4_HandlerSeq::kMaxStoredRows &&
         depth_ <= c4_HandlerSeq::kMaxStoredDepth;
}

// --- The commit ---

void c4_SaveWalk::commitWalk(c4_HandlerSeq& root, c4_Persist* persist,
                             c4_ByteBuf& structureBytes) {
  Layout layout;
  if (!measure(persist, layout)) return;
  prepareMaps(layout);
  c4_ColumnData structure(nullptr);
  if (!layOut(root, structure, layout)) return;
  if (!serial_ && layout.end <= kEmptyDatafile) return;
  if (!serial_ && sameBytes(structure, structureBytes)) return;

  const c4_ByteBuf previous(structureBytes.data(), structureBytes.size(), true);
  structureBytes = copyOf(structure);
  if (serial_) {
    writeSerial(root, structure, layout);
  } else if (writeGeneration(root, structure, layout)) {
    finish(root, persist, layout);
  } else {
    structureBytes = previous;
    // The map allocated from protects the bytes of both generations.
    std::unique_ptr<c4_SpaceMap> kept;
    if (fresh_) kept = std::move(current_);
    if (persist != nullptr) {
      persist->commitFailed(std::move(kept), layout.fileEnd);
    }
  }
}

bool c4_SaveWalk::measure(c4_Persist* persist, Layout& layout) {
  const int size = strategy_.fileSize();
  if (size < 0 || strategy_.failure != 0) {
    fail();
    return false;
  }
  if (serial_) return true;
  const int64_t fileEnd = int64_t(size) - strategy_.baseOffset;
  if (fileEnd < 0) {
    fail();  // the file no longer reaches the datafile's header
    return false;
  }
  int64_t limit = fileEnd;
  if (persist != nullptr && persist->dataEnd() >= 0) {
    limit = std::min<int64_t>(persist->dataEnd(), fileEnd);
  }
  layout.fileEnd = int32_t(fileEnd);
  layout.limit = int32_t(limit);
  return true;
}

void c4_SaveWalk::prepareMaps(const Layout& layout) {
  const int32_t limit = layout.limit;
  // Without the storage's map (the extend mode) the free space inside the
  // datafile is unknown: nothing below its end is reused.
  if (!fresh_ && limit > 0) occupyBoth(1, limit - 1);
  occupyBoth(1, c4_Header::kSize - 1);
  if (limit > 0) {
    occupyBoth(limit - 2 * c4_EndRecord::kSize, 2 * c4_EndRecord::kSize);
    occupyBoth(limit, c4_Header::kSize);
  }
  // Bytes after the datafile (left by an interrupted commit, or skip
  // records) stay as they are: the new end records must go past them to
  // be found from the end of the file.
  if (layout.fileEnd > limit) occupyBoth(limit, layout.fileEnd - limit);
}

bool c4_SaveWalk::layOut(c4_HandlerSeq& root, c4_ColumnData& structure,
                         Layout& layout) {
  firstPass_ = true;
  setWalkColumn(&structure);
  commitSequence(root, true);
  setWalkColumn(nullptr);
  commitColumn(structure);
  firstPass_ = false;
  const int64_t end = next_->allocationLimit();
  const int64_t fileEnd =
      int64_t(strategy_.baseOffset) + end + 2 * c4_EndRecord::kSize;
  if (broken_ || structure.columnSize() > c4_EndRecord::kMaxSize || end < 0 ||
      fileEnd > INT_MAX) {
    fail();
    return false;
  }
  layout.end = int32_t(end);
  return true;
}

// Writes everything up to and including the root record; true once the
// root record is on stable storage.
bool c4_SaveWalk::writeGeneration(c4_HandlerSeq& root, c4_ColumnData& structure,
                                  Layout& layout) {
  const int32_t limit = layout.limit;
  const int32_t end = layout.end;
  layout.inPlace = limit == end - c4_Header::kSize && layout.fileEnd == limit;
  if (layout.inPlace) {
    releaseBoth(limit, c4_Header::kSize);  // no extension header
    layout.pos = limit - 2 * c4_EndRecord::kSize;
  } else {
    if (limit < end) {
      writeBackPointer(end);
      c4_SyncDatafile(strategy_);
      if (strategy_.failure != 0) return false;
    }
    writeHeader(limit, limit > 0, uint32_t(end - limit) + 16);
    layout.pos = std::max(limit, end);
    writeBackPointer(layout.pos);
  }
  occupyBoth(layout.pos, 2 * c4_EndRecord::kSize);
  writeColumns(root, structure);
  if (broken_) fail();
  if (strategy_.failure != 0) return false;
  c4_SyncDatafile(strategy_);
  if (strategy_.failure != 0) return false;
  writeRootRecord(layout.pos + c4_EndRecord::kSize, structure.columnSize(),
                  placements_.back().position);
  c4_SyncDatafile(strategy_);
  return strategy_.failure == 0;
}

void c4_SaveWalk::writeColumns(c4_HandlerSeq& root, c4_ColumnData& structure) {
  nextPlacement_ = 0;
  commitSequence(root, true);
  commitColumn(structure);
  if (nextPlacement_ != placements_.size()) broken_ = true;
}

void c4_SaveWalk::finish(c4_HandlerSeq& root, c4_Persist* persist,
                         const Layout& layout) {
  const int32_t length = layout.pos + 2 * c4_EndRecord::kSize;
  if (mode_ == c4_OpenMode::kReadWrite || layout.limit == 0)
    writeHeader(0, false, uint32_t(length));
  for (const auto& entry : written_) {
    entry.first->setLocation(entry.second, entry.first->columnSize());
  }
  written_.clear();
  if (persist != nullptr) {
    persist->commitWritten(std::move(fresh_), length,
                           placements_.back().position);
  }
  if (strategy_.isMapped()) root.releaseMappings();
  strategy_.dataCommit(length);
}

void c4_SaveWalk::writeSerial(c4_HandlerSeq& root, c4_ColumnData& structure,
                              const Layout& layout) {
  writeHeader(0, false, uint32_t(layout.end) + 16);
  writeColumns(root, structure);
  if (broken_) {
    fail();
    return;
  }
  const int32_t at = strategy_.fileSize();
  const int32_t size = structure.columnSize();
  const c4_EndRecord back = c4_EndRecord::backPointer(layout.end);
  const c4_EndRecord top = c4_EndRecord::root(size, layout.end - size);
  strategy_.dataWrite(at, back.bytes(), c4_EndRecord::kSize);
  strategy_.dataWrite(at + c4_EndRecord::kSize, top.bytes(),
                      c4_EndRecord::kSize);
}

void c4_SaveWalk::fail() {
  if (strategy_.failure == 0) strategy_.failure = -1;
}

// --- Records ---

void c4_SaveWalk::writeBackPointer(int32_t pos) {
  const c4_EndRecord record = c4_EndRecord::backPointer(pos);
  strategy_.dataWrite(pos, record.bytes(), c4_EndRecord::kSize);
}

void c4_SaveWalk::writeRootRecord(int32_t pos, int32_t size,
                                  int32_t structurePos) {
  const c4_EndRecord record = c4_EndRecord::root(size, structurePos);
  strategy_.dataWrite(pos, record.bytes(), c4_EndRecord::kSize);
}

void c4_SaveWalk::writeHeader(int32_t pos, bool extension, uint32_t length) {
  const bool bigEndian = c4_Header::dataIsBigEndian(strategy_.bytesFlipped);
  const c4_Header header = extension
                               ? c4_Header::makeExtension(bigEndian, length)
                               : c4_Header::make(bigEndian, length);
  strategy_.dataWrite(pos, header.bytes(), c4_Header::kSize);
}

void c4_SaveWalk::occupyBoth(int32_t pos, int32_t len) {
  current_->occupy(pos, len);
  if (fresh_) fresh_->occupy(pos, len);
}

void c4_SaveWalk::releaseBoth(int32_t pos, int32_t len) {
  current_->release(pos, len);
  if (fresh_) fresh_->release(pos, len);
}

// --- Commit aside ---

void c4_SaveWalk::commitAside(c4_HandlerSeq& root, int32_t rootPosition,
                              c4_ByteBuf& structureBytes) {
  firstPass_ = false;
  const int first = aside_->recordCount();
  c4_ColumnData structure(nullptr);
  setWalkColumn(&structure);
  commitSequence(root, true);
  setWalkColumn(nullptr);
  if (broken_ || structure.columnSize() > c4_EndRecord::kMaxSize ||
      !storeAside(structure, rootPosition, structureBytes)) {
    fail();
    aside_->dropFrom(first);
    return;
  }
  structureBytes = copyOf(structure);
}

bool c4_SaveWalk::commitAsideColumn(c4_ColumnData& column) {
  const int32_t size = column.columnSize();
  int32_t position = column.filePosition();
  // A column with bytes but no place anywhere is stored like a changed one.
  const bool changed = column.isDirty() || position == 0;
  storeValue(size);
  if (size == 0) return changed;
  if (changed) {
    const int id = aside_->newDiffId();
    if (id < 0) {
      broken_ = true;
    } else {
      toStore_.emplace_back(&column, id);
      position = ~id;
    }
  }
  storeValue(position);
  return changed;
}

bool c4_SaveWalk::storeAside(c4_ColumnData& structure, int32_t rootPosition,
                             const c4_ByteBuf& structureBytes) {
  for (const auto& entry : toStore_) {
    const int32_t base = std::max(entry.first->filePosition(), 0);
    if (!aside_->storeDiff(entry.second, *entry.first, base)) return false;
  }
  if (!sameBytes(structure, structureBytes)) {
    const int id = aside_->newDiffId();
    if (id < 0 || !aside_->storeBytes(id, copyOf(structure), rootPosition))
      return false;
  }
  for (const auto& entry : toStore_) entry.first->keepAs(~entry.second);
  toStore_.clear();
  return true;
}
