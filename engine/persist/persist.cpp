// A storage's tie to its datafile: loading, rollback, automatic commit,
// free space and commit (see persist.h).

#include "persist/persist.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "core/check.h"
#include "core/column_data.h"
#include "core/column_location.h"
#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/strategy.h"
#include "core/varint.h"
#include "persist/aside/aside_log.h"
#include "persist/commit/save_walk.h"
#include "persist/commit/space_map.h"
#include "persist/records/end_record.h"
#include "persist/records/end_scan.h"
#include "persist/records/header.h"
#include "persist/records/legacy_stream.h"

c4_Persist::c4_Persist(c4_Strategy* strategy, bool ownsStrategy,
                       c4_OpenMode mode)
    : strategy_(strategy),
      root_(nullptr),
      dataEnd_(-1),
      rootPosition_(0),
      mode_(c4_IsWritable(mode) ? mode : c4_OpenMode::kReadOnly),
      ownsStrategy_(ownsStrategy),
      autoCommit_(false),
      loadFailed_(false),
      damaged_(false) {
  if (mode == c4_OpenMode::kReadWrite)
    spaceMap_ = std::make_unique<c4_SpaceMap>();
}

// The root is being destroyed and has no columns left that could refer to
// the strategy's mapping.
c4_Persist::~c4_Persist() {
  if (ownsStrategy_) delete strategy_;
}

c4_HandlerSeq* c4_Persist::newRoot() {
  c4_HandlerSeq* root = new c4_HandlerSeq(this);
  root->defineRoot();
  root_ = root;
  return root;
}

// --- Column homes ---

void c4_Persist::occupySpace(int position, int length) {
  if (spaceMap_) spaceMap_->occupy(position, length);
}

bool c4_Persist::hasAside(int id) { return aside_ && aside_->holds(id); }

int c4_Persist::lookupAside(int id) {
  return aside_ ? aside_->basePosition(id) : 0;
}

// A record that cannot rebuild the column leaves it zero, as bytes that
// could not be read.
void c4_Persist::applyAside(int id, c4_ColumnData& column) {
  if (!aside_ || !aside_->applyDiff(id, column, *strategy_, dataEnd_))
    ++strategy_->lostReads;
}

// --- Loading ---

bool c4_Persist::loadRoot() {
  rootPosition_ = 0;
  if (!locateRoot()) {
    // A log made while the file held no datafile still applies.
    return !loadFailed_ && !damaged_ && aside_ && takeAsideStructure() &&
           loadStructure();
  }
  const bool loaded = strategy_->rootLen < 0 ? loadLegacy() : loadCurrent();
  DORVANE_ASSERT(spaceIsSound());
  return loaded;
}

bool c4_Persist::locateRoot() {
  const int size = strategy_->fileSize();
  if (size < 0 || strategy_->failure != 0) {
    loadFailed_ = true;
    return false;
  }
  damaged_ = false;
  int end = c4_EndScan::locate(*strategy_, size);
  if (end < 0) end = c4_EndScan::locateAtStart(*strategy_, size, &damaged_);
  if (damaged_) {
    dataEnd_ = 0;  // commits are refused
    return false;
  }
  if (end < 0) {
    // No datafile: a new one will be appended to what the file holds.
    strategy_->setBase(size);
    dataEnd_ = 0;
    return false;
  }
  dataEnd_ = end - strategy_->baseOffset;
  if (strategy_->isMapped() &&
      int64_t(size) > int64_t(strategy_->baseOffset) + strategy_->dataSize) {
    strategy_->resetFileMapping();
  }
  return true;
}

bool c4_Persist::loadCurrent() {
  const c4_ColumnLocation location{strategy_->rootLen, strategy_->rootPos};
  const int64_t records = 2 * c4_EndRecord::kSize;
  if (location.position < c4_Header::kSize ||
      !location.liesWithin(dataEnd_ - records)) {
    keepDatafile();
    return false;
  }
  if (!readStructure(location.position, location.size)) {
    loadFailed_ = true;
    keepDatafile();
    return false;
  }
  occupySpace(location.position, location.size);
  rootPosition_ = location.position;
  if (aside_ && takeAsideStructure()) {
    if (loadStructure()) return true;
    // The log's structure is damaged: the datafile's own is loaded.
    readStructure(location.position, location.size);
  }
  if (!loadStructure()) {
    keepDatafile();
    return false;
  }
  return true;
}

bool c4_Persist::loadStructure() {
  c4_VarintReader cursor(structureBytes_.data(), structureBytes_.size());
  return root_->loadStructure(cursor, true);
}

bool c4_Persist::readStructure(int32_t position, int32_t length) {
  uint8_t* bytes = structureBytes_.setBuffer(length);
  const uint8_t* mapped = strategy_->mappedRange(position, length);
  if (mapped != nullptr) {
    std::memcpy(bytes, mapped, size_t(length));
    return true;
  }
  if (strategy_->dataRead(position, bytes, length) == length) return true;
  structureBytes_ = c4_ByteBuf();
  return false;
}

void c4_Persist::keepDatafile() {
  if (dataEnd_ > 1) occupySpace(1, dataEnd_ - 1);
}

// A legacy datafile has no end records: it ends where the file ends, and
// all of it stays in use, so that commits only append.
bool c4_Persist::loadLegacy() {
  legacy_ = std::make_unique<c4_LegacyStream>(*strategy_, strategy_->rootPos,
                                              dataEnd_);
  keepDatafile();
  fetchOldValue();  // reserved
  const int32_t length = fetchOldValue();
  std::string text;
  if (length > 0 && length <= dataEnd_) {
    text.resize(size_t(length));
    legacy_->read(reinterpret_cast<uint8_t*>(&text[0]), length);
  }
  if (legacy_->failed()) return false;
  root_->applyLayout(c4_FieldDef::parseRoot(text.c_str()));
  root_->loadOldStructure();
  return true;
}

int32_t c4_Persist::fetchOldValue() {
  return legacy_ ? legacy_->fetchValue() : 0;
}

bool c4_Persist::fetchOldLocation(c4_ColumnData& column) {
  if (!legacy_) return false;
  const int32_t size = legacy_->fetchValue();
  if (size == 0 && !legacy_->failed()) return true;
  const int32_t position = size > 0 ? legacy_->fetchValue() : 0;
  const c4_ColumnLocation location{size, position};
  if (legacy_->failed() || !location.liesWithin(legacy_->limit())) {
    column.setLocation(0, 0);
    return false;
  }
  column.setLocation(position, size);
  return true;
}

bool c4_Persist::legacyFailed() { return !legacy_ || legacy_->failed(); }

// --- Rollback, automatic commit, free space ---

bool c4_Persist::rollback(bool full) {
  c4_HandlerSeq* old = root_;
  old->detachFromParent();
  old->detachFromStorage(true);
  if (spaceMap_) spaceMap_->initialize(1);
  structureBytes_ = c4_ByteBuf();
  legacy_.reset();
  loadFailed_ = false;
  strategy_->failure = 0;
  if (full) aside_.reset();
  newRoot();
  loadRoot();
  for (c4_AsideLog* user : asideUsers_) user->follow(root_);
  return strategy_->failure == 0 && !loadFailed_ && !damaged_;
}

bool c4_Persist::autoCommit(bool flag) {
  const bool was = autoCommit_;
  autoCommit_ = flag;
  return was;
}

void c4_Persist::doAutoCommit() {
  if (autoCommit_) Commit(false);
}

int c4_Persist::freeSpace(int64_t* bytes) const {
  return spaceMap_ ? spaceMap_->freeCounts(bytes) : -1;
}

bool c4_Persist::spaceIsSound() const {
  return !spaceMap_ || spaceMap_->isSound();
}

// --- Commit ---

bool c4_Persist::Commit(bool full) {
  strategy_->failure = 0;
  if (!strategy_->isValid() || loadFailed_ || damaged_) return false;
  if (aside_ && !full) return commitAside();
  if (mode_ == c4_OpenMode::kReadOnly) return false;
  if (fileShortened()) {
    strategy_->failure = EIO;
    return false;
  }
  if (mode_ == c4_OpenMode::kReadWrite) root_->detachFromStorage(false);
  c4_SaveWalk walk(*strategy_, false, mode_, spaceMap_.get());
  walk.commitWalk(*root_, this, structureBytes_);
  return strategy_->failure == 0;
}

// Measuring the file also makes the strategy stop mapping what it lost
// (file_strategy.h), before the commit reads any column.
bool c4_Persist::fileShortened() {
  const int size = strategy_->fileSize();
  return size >= 0 && int64_t(size) - strategy_->baseOffset < dataEnd_;
}

void c4_Persist::commitWritten(std::unique_ptr<c4_SpaceMap> map,
                               int32_t dataEnd, int32_t rootPosition) {
  if (map) spaceMap_ = std::move(map);
  dataEnd_ = dataEnd;
  rootPosition_ = rootPosition;
  DORVANE_ASSERT(spaceIsSound());
}

// The generation on disk is the old one, or the new one when its root
// record got written before the failure: the end is what a reader finds
// now, when that lies between the old end and the file's end. While the
// old generation is the one found, what the commit appended to the file
// belongs to nothing and is cut off again (a growing commit that failed
// for want of space would otherwise keep the space it took).
void c4_Persist::commitFailed(std::unique_ptr<c4_SpaceMap> map,
                              int32_t fileEnd) {
  if (map) spaceMap_ = std::move(map);
  DORVANE_ASSERT(spaceIsSound());
  const int failure = strategy_->failure;
  const int size = strategy_->fileSize();
  const int end = c4_EndScan::locate(*strategy_, -1);
  const int64_t found = int64_t(end) - strategy_->baseOffset;
  const bool previous = end >= 0 ? found == dataEnd_ : dataEnd_ == 0;
  if (end >= 0 && found >= dataEnd_ && end <= size) dataEnd_ = int32_t(found);
  if (previous && size >= 0) {
    strategy_->dataShorten(int(strategy_->baseOffset + int64_t(fileEnd)));
  }
  strategy_->failure = failure != 0 ? failure : -1;
}
