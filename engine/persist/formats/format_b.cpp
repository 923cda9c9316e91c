// c4_FormatB: bytes values inline in one data column, large ones in memo
// columns of their own; new inline values wait aside until merged.

#include "persist/formats/format_b.h"

#include <algorithm>
#include <utility>

#include "core/check.h"
#include "core/format_home.h"
#include "core/handler_seq.h"
#include "core/int_width.h"
#include "core/value_batch.h"
#include "core/varint.h"
#include "persist/formats/format_walk.h"
#include "persist/persist.h"

namespace {

const uint8_t kNoBytes[1] = {0};

// Values of up to one segment are copied before the column changes, since
// they may lie in the column itself; longer ones never do (a read gathers
// them into a scratch buffer).
constexpr int kCopyLimit = c4_ColumnData::kSegmentSize;

c4_ByteBuf safeCopy(const c4_ByteBuf& bytes) {
  if (bytes.size() >= 1 && bytes.size() <= kCopyLimit)
    return c4_ByteBuf(bytes.data(), bytes.size(), true);
  return bytes;
}

// The size of a column; a column whose location names a commit-aside
// record learns its size only when its bytes are assembled.
int loadedSize(c4_ColumnData& column) {
  if (column.filePosition() < 0) {
    c4_ByteBuf unused;
    column.readRange(0, 0, unused);
  }
  return column.columnSize();
}

bool usableIntWidth(int rows, int bytes) {
  const int bits = c4_IntWidth::infer(rows, bytes);
  return bits >= 0 && bits <= 32;
}

// Replaces the old bytes at start of column by value. False, with nothing
// changed, when the column cannot grow that far.
bool replaceBytes(c4_ColumnData& column, int start, int old,
                  const c4_ByteBuf& value) {
  const int diff = value.size() - old;
  if (diff > 0 && !column.insertBytes(start, diff, false)) return false;
  if (diff < 0) column.removeBytes(start, -diff);
  if (value.size() > 0) column.writeRange(start, value);
  return true;
}

}  // namespace

c4_FormatB::c4_FormatB(const c4_Prop& prop, c4_HandlerSeq& owner)
    : c4_FormatHandler(prop, owner),
      data_(columnHome()),
      sizes_(columnHome(), 4),
      memoList_(columnHome()),
      legacy_(Legacy::kNone),
      pendingGrowth_(0),
      memos_(columnHome()),
      nextScratch_(0),
      rows_(0),
      claimedMemoList_(0),
      recalc_(false),
      offsetsReady_(true),
      memosRead_(true),
      laidOut_(false),
      legacyCharge_(0) {}

c4_FormatB::~c4_FormatB() {
  releaseMemoList();
  releaseColumnClaims();
  refundLegacy();
}

bool c4_FormatB::wantsMemo(int length, int rows) {
  if (length > kMemoAlways) return true;
  if (length <= kMemoNever) return false;
  return length > 1000000 / (rows + 1);
}

c4_ColumnData& c4_FormatB::dataColumn() {
  mergePending();
  return data_;
}

int c4_FormatB::memoCount() {
  ensureMemos();
  return memos_.count();
}

// --- Definition ---

void c4_FormatB::forgetStored() {
  releaseMemoList();
  releaseColumnClaims();
  refundLegacy();
  memos_.clear();
  memosRead_ = true;
  offsets_.reset(0);
  pending_.clear();
  pendingGrowth_ = 0;
  legacyPositions_.reset();
  legacy_ = Legacy::kNone;
  offsetsReady_ = true;
}

void c4_FormatB::defineFrom(int rows, c4_VarintReader* cursor) {
  forgetStored();
  rows_ = rows;
  if (cursor == nullptr) {
    data_.setLocation(0, 0);
    sizes_.setLocation(0, 0);
    sizes_.setRows(rows);
    memoList_.setLocation(0, 0);
    offsets_.reset(rows);
    recalc_ = true;
    return;
  }
  recalc_ = false;
  data_.readLocation(*cursor);
  if (data_.columnSize() > 0) {
    sizes_.readLocation(*cursor);
  } else {
    sizes_.setLocation(0, 0);
  }
  memoList_.readLocation(*cursor);
  if (!claimColumn(data_) || !claimColumn(sizes_)) {
    // Bytes another column holds: damaged, every inline value is empty.
    releaseColumnClaims();
    data_.setLocation(0, 0);
    sizes_.setLocation(0, 0);
  }
  sizes_.setRows(rows);
  offsetsReady_ = false;
  findMemoList();
}

bool c4_FormatB::claimColumn(const c4_ColumnData& column) {
  c4_FormatHome* home = owner().home();
  const int32_t position = column.filePosition();
  if (home == nullptr || position <= 0 || column.columnSize() == 0) return true;
  if (!home->claimStructureRange(position, column.columnSize())) return false;
  claimedColumns_.push_back(position);
  return true;
}

void c4_FormatB::releaseColumnClaims() {
  c4_FormatHome* home = owner().home();
  if (home != nullptr) {
    for (const int32_t position : claimedColumns_)
      home->releaseStructureRange(position);
  }
  claimedColumns_.clear();
}

void c4_FormatB::claimMemoList() {
  c4_FormatHome* home = owner().home();
  const int32_t position = memoList_.filePosition();
  if (home == nullptr || position == 0) return;
  if (home->claimStructureRange(position, memoList_.columnSize()))
    claimedMemoList_ = position;
}

void c4_FormatB::releaseMemoList() {
  c4_FormatHome* home = owner().home();
  if (claimedMemoList_ != 0 && home != nullptr)
    home->releaseStructureRange(claimedMemoList_);
  claimedMemoList_ = 0;
}

// Claims the memo list while the structure loads; reads its memos now only
// when a free-space map must learn them (see the header).
void c4_FormatB::findMemoList() {
  memosRead_ = false;
  if (owner().home() != nullptr && memoList_.filePosition() != 0) {
    claimMemoList();
    if (claimedMemoList_ == 0) {  // shared with another column
      memosRead_ = true;
      return;
    }
  }
  if (spaceIsTracked()) readMemoList();
}

// A home that is not a storage (a test home) counts as keeping a map.
bool c4_FormatB::spaceIsTracked() const {
  c4_FormatHome* home = owner().home();
  if (home == nullptr) return false;
  c4_Persist* persist = home->persist();
  return persist == nullptr || persist->spaceMap() != nullptr;
}

// Each entry's location passes the checks of a location read from
// structure (and is reported to the home as used) through one probe
// column; the memo columns themselves are made on first use.
void c4_FormatB::readMemoList() {
  memosRead_ = true;
  const int size = loadedSize(memoList_);
  if (size == 0) return;
  c4_ByteBuf buffer;
  const uint8_t* bytes = memoList_.readRange(0, size, buffer);
  if (bytes == nullptr) return;
  c4_VarintReader cursor(bytes, size);
  c4_ColumnData probe(columnHome());
  int row = 0;
  while (!cursor.atEnd()) {
    const int32_t skip = cursor.readNumber();
    if (cursor.failed() || skip < 0 || skip >= rows_ - row) break;
    row += skip;
    if (!probe.readLocation(cursor) || !claimColumn(probe)) break;
    memos_.appendStored(row, probe.filePosition(), probe.columnSize());
    ++row;
  }
}

void c4_FormatB::ensureOffsets() {
  if (offsetsReady_) return;
  offsetsReady_ = true;
  if (!buildOffsets()) {
    // Damaged: every inline value reads as empty.
    offsets_.reset(rows_);
    data_.setLocation(0, 0);
    sizes_.setLocation(0, 0);
    sizes_.setRows(rows_);
  }
  DORVANE_ASSERT(offsets_.isSound() && isSound());
}

bool c4_FormatB::computeOffsets() {
  const int total = loadedSize(data_);
  if (total == 0) {
    offsets_.reset(rows_);
    return true;
  }
  loadedSize(sizes_);
  if (rows_ <= 0 || !sizes_.setRows(rows_)) return false;
  // Lengths adding up to a positive total need a width of at least 1, so
  // the checkpoints cost at most 4 bytes per 8 bytes of the sizes column.
  return offsets_.useStored(sizes_, rows_, total);
}

// --- Values ---

c4_FormatB::Location c4_FormatB::itemLocation(int row) {
  ensureMemos();
  ensureOffsets();
  if (!memos_.empty()) {
    if (c4_ColumnData* memo = memos_.find(row))
      return Location{memo, nullptr, 0, loadedSize(*memo)};
  }
  if (!pending_.empty()) {
    if (const c4_ByteBuf* value = pending_.find(row))
      return Location{nullptr, value->data(), 0, value->size()};
  }
  if (row >= offsets_.rowCount()) return Location{&data_, nullptr, 0, 0};
  const c4_InlineOffsets::Span span = offsets_.span(row);
  return Location{&data_, nullptr, span.start, span.length};
}

int c4_FormatB::valueSize(int row) { return itemLocation(row).length; }

const void* c4_FormatB::getItem(int row, int& length) {
  const Location location = itemLocation(row);
  length = 0;
  if (location.length <= 0) return kNoBytes;
  const uint8_t* bytes = location.bytes;
  if (location.column != nullptr) {
    c4_ByteBuf& scratch = scratch_[nextScratch_];
    nextScratch_ ^= 1;
    bytes =
        location.column->readRange(location.offset, location.length, scratch);
    if (bytes == nullptr) return kNoBytes;
  }
  length = location.length;
  return bytes;
}

void c4_FormatB::setItem(int row, const c4_ByteBuf& bytes) {
  setValue(row, bytes, false);
  DORVANE_ASSERT(isSound());
}

void c4_FormatB::setValue(int row, const c4_ByteBuf& bytes, bool ignoreMemo) {
  ensureMemos();
  ensureOffsets();
  if (row >= rows_) {
    // Rows beyond the end read as empty values until set.
    rows_ = row + 1;
    offsets_.extendTo(rows_);
  }
  c4_ColumnData* memo = ignoreMemo ? nullptr : memos_.find(row);
  if (memo == nullptr) {
    setInline(row, bytes);
    return;
  }
  const int old = loadedSize(*memo);
  if (old == 0 && bytes.size() == 0) return;
  if (replaceBytes(*memo, 0, old, safeCopy(bytes))) recalc_ = true;
}

// The row's inline value becomes value: straight into data near the end,
// else set aside until the next merge.
void c4_FormatB::setInline(int row, const c4_ByteBuf& value) {
  const c4_ByteBuf* pending = pending_.empty() ? nullptr : pending_.find(row);
  const int inlineLength = offsets_.span(row).length;
  const int old = pending != nullptr ? pending->size() : inlineLength;
  if (old == 0 && value.size() == 0) return;
  if (pending == nullptr && rows_ - row <= kDirectRows) {
    writeInline(row, inlineLength, value);
    return;
  }
  const int64_t growth = pendingGrowth_ + value.size() - old;
  // As a write into data would, a value that cannot fit changes nothing.
  if (growth > pendingGrowth_ && growth - pendingGrowth_ > room()) return;
  pending_.put(row, value);
  pendingGrowth_ = growth;
  recalc_ = true;
  if (mergeIsDue()) mergePending();
}

void c4_FormatB::writeInline(int row, int old, const c4_ByteBuf& value) {
  const int start = offsets_.span(row).start;
  const c4_ByteBuf copy = safeCopy(value);
  if (!replaceBytes(data_, start, old, copy)) return;
  recalc_ = true;
  offsets_.changeLength(row, copy.size() - old);
}

bool c4_FormatB::allValuesEmpty() {
  ensureMemos();
  ensureOffsets();
  return memos_.empty() && pending_.empty() && loadedSize(data_) == 0;
}

int c4_FormatB::fetchRun(int row, int count, c4_ByteBuf& buf) {
  fetchValue(row, buf, true);
  if (allValuesEmpty()) return count;
  if (!pending_.empty() || itemLocation(row).length > 0) return 1;
  return nextValueRow(row + 1, row + count) - row;
}

int64_t c4_FormatB::room() const {
  return int64_t{c4_ColumnData::kMaxSize} - data_.columnSize() -
         std::max<int64_t>(pendingGrowth_, 0);
}

bool c4_FormatB::canSetItem(int row, const c4_ByteBuf& bytes) {
  return fitsValue(row, bytes.size());
}

bool c4_FormatB::canInsertValues(const c4_ByteBuf& bytes, int count) {
  return fitsValues(bytes.size(), count);
}

// A row with a memo keeps its value there; any other row's value replaces
// its inline (or pending) bytes, and data may grow by room() only.
bool c4_FormatB::fitsValue(int row, int64_t size) {
  ensureMemos();
  ensureOffsets();
  if (row >= rows_) return size <= room();
  if (memos_.find(row) != nullptr) return size <= c4_ColumnData::kMaxSize;
  return size - itemLocation(row).length <= room();
}

bool c4_FormatB::fitsValues(int64_t size, int count) const {
  return count <= 0 || size * count <= room();
}

void c4_FormatB::insertValues(int row, const c4_ByteBuf& bytes, int count) {
  if (count <= 0) return;
  ensureMemos();
  ensureOffsets();
  // The value may be a pending one, which a merge would free.
  const c4_ByteBuf value = pending_.empty()
                               ? safeCopy(bytes)
                               : c4_ByteBuf(bytes.data(), bytes.size(), true);
  mergeFrom(row);
  recalc_ = true;
  fillInline(row, value, count);
  memos_.insertRows(row, count);
  rows_ += count;
  DORVANE_ASSERT(isSound());
}

void c4_FormatB::insertBatch(int row, const c4_ValueBatch& batch) {
  const int rows = batch.rowCount();
  if (rows <= 0) return;
  ensureMemos();
  ensureOffsets();
  mergeFrom(row);
  const int64_t total = batch.expandedSize();
  int at = offsets_.startOf(row);
  if (total > room() ||
      (total > 0 && !data_.insertBytes(at, static_cast<int>(total), false))) {
    c4_FormatHandler::insertBatch(row, batch);
    return;
  }
  recalc_ = true;
  memos_.insertRows(row, rows);
  // With one row per run the rows' bytes lie in the batch as in data.
  const bool whole = batch.oneRowPerRun();
  if (whole && total > 0) data_.writeRange(at, batch.allBytes());
  std::vector<c4_InlineOffsets::Run> runs;
  runs.reserve(static_cast<size_t>(batch.runCount()));
  for (int run = 0; run < batch.runCount(); ++run) {
    const c4_ByteBuf value = batch.value(run);
    const int count = batch.count(run);
    for (int k = 0; k < count && value.size() > 0 && !whole; ++k) {
      data_.writeRange(at, value);
      at += value.size();
    }
    runs.push_back(c4_InlineOffsets::Run{value.size(), count});
  }
  offsets_.insertRuns(row, runs);
  rows_ += rows;
  DORVANE_ASSERT(isSound());
}

// Opens count rows at row in offsets and data, each holding value; when
// the data column cannot grow that far, the rows hold empty values. An
// allocation that fails leaves both as they were.
void c4_FormatB::fillInline(int row, const c4_ByteBuf& value, int count) {
  const int64_t total = int64_t{value.size()} * count;
  if (total > 0 && total <= room()) {
    const int start = offsets_.startOf(row);
    if (data_.insertBytes(start, static_cast<int>(total), false)) {
      const int n = value.size();
      for (int k = 0; k < count; ++k) data_.writeRange(start + k * n, value);
      try {
        offsets_.insertRows(row, n, count);
      } catch (...) {
        data_.removeBytes(start, static_cast<int>(total));
        throw;
      }
      return;
    }
  }
  offsets_.insertRows(row, 0, count);
}

void c4_FormatB::removeValues(int row, int count) {
  if (count <= 0) return;
  ensureMemos();
  ensureOffsets();
  mergeFrom(row);
  recalc_ = true;
  memos_.removeRows(row, count);
  rows_ -= count;
  const c4_InlineOffsets::Span removed = offsets_.removeRows(row, count);
  if (removed.length > 0) data_.removeBytes(removed.start, removed.length);
  DORVANE_ASSERT(isSound());
}

c4_ColumnData* c4_FormatB::memoColumn(int row, bool create) {
  ensureMemos();
  ensureOffsets();
  if (c4_ColumnData* memo = memos_.find(row)) return memo;
  if (!create) return &data_;
  auto column = std::make_unique<c4_ColumnData>(columnHome());
  c4_ByteBuf value;
  if (!pending_.empty() && pending_.take(row, value)) {
    // The pending value moves into the memo; the inline bytes it was to
    // replace stay until the next commit, as for any memo.
    pendingGrowth_ -= value.size() - offsets_.span(row).length;
    replaceBytes(*column, 0, 0, value);
    return &memos_.put(row, std::move(column));
  }
  const Location location = itemLocation(row);
  if (location.length > 0) {
    if (!data_.isDirty() && pending_.empty() && data_.filePosition() > 0) {
      // The bytes stay where they are in the datafile.
      column->setLocation(data_.filePosition() + location.offset,
                          location.length);
    } else {
      c4_ByteBuf buffer;
      const uint8_t* bytes =
          data_.readRange(location.offset, location.length, buffer);
      if (bytes != nullptr)
        replaceBytes(*column, 0, 0, c4_ByteBuf(bytes, location.length));
    }
  }
  return &memos_.put(row, std::move(column));
}

void c4_FormatB::releaseMapping() {
  data_.releaseSegments();
  sizes_.releaseSegments();
  memoList_.releaseSegments();
  if (legacyPositions_) legacyPositions_->releaseSegments();
  memos_.releaseSegments();
}

// --- Pending values ---

bool c4_FormatB::mergeIsDue() const {
  const int count = pending_.count();
  if (count >= kMergeRows && count >= rows_ / 8) return true;
  const int64_t bytes = pending_.byteCount();
  return bytes >= kMergeBytes && bytes >= data_.columnSize() / 8;
}

void c4_FormatB::mergeFrom(int row) {
  if (pending_.highestRow() >= row) mergePending();
}

// One pass in ascending row order: each value replaces its row's inline
// bytes (the data column's gap only moves forward), then the offsets move
// by the changes before them.
void c4_FormatB::mergePending() {
  if (pending_.empty()) return;
  const std::vector<c4_PendingValues::Entry> entries = pending_.drain();
  const int64_t growth = pendingGrowth_;
  pendingGrowth_ = 0;
  offsets_.leaveStored();
  std::vector<c4_InlineOffsets::Change> changes;
  changes.reserve(entries.size());
  int64_t shift = 0;     // bytes added (or removed) before the current row
  int64_t expected = 0;  // what the values add to the rows they replace
  for (const c4_PendingValues::Entry& entry : entries) {
    const c4_InlineOffsets::Span old = offsets_.span(entry.row);
    expected += entry.value.size() - old.length;
    // A value that no longer fits leaves the row as it was; data's size
    // bound (see the header) makes this unreachable but for a merge
    // whose growth comes before its shrinking.
    if (!replaceBytes(data_, int(old.start + shift), old.length, entry.value))
      continue;
    const int diff = entry.value.size() - old.length;
    shift += diff;
    changes.push_back(c4_InlineOffsets::Change{entry.row, diff});
  }
  offsets_.applyChanges(changes);
  DORVANE_ASSERT(expected == growth && isSound());
}

// --- Commit ---

bool c4_FormatB::rebuildNeeded(const c4_FormatWalk& walk) const {
  return recalc_ || walk.serializing() || !memos_.empty();
}

void c4_FormatB::commitTo(c4_FormatWalk& walk) {
  ensureMemos();
  ensureOffsets();
  mergePending();
  // The pass after the one that rebuilt finds the same sizes and memos:
  // only the memos are walked again, to take the places given them.
  const bool rebuilt = laidOut_ && walk.repeatingPass();
  laidOut_ = false;
  if (rebuilt) {
    commitMemos(walk);
  } else if (rebuildNeeded(walk)) {
    rebuildSizesAndMemos(walk);
    laidOut_ = !walk.repeatingPass();
  }
  walk.commitColumn(data_);
  if (data_.columnSize() > 0) {
    if (sizes_.isDirty()) sizes_.fitByteSize(true);
    walk.commitColumn(sizes_);
  }
  walk.commitColumn(memoList_);
  // Both columns are written by the writing pass, which ends this (they
  // take their new locations when the commit completes).
  if (!walk.serializing() && recalc_) {
    recalc_ = !walk.writingPass() &&
              ((sizes_.columnSize() > 0 && sizes_.isDirty()) ||
               (memoList_.columnSize() > 0 && memoList_.isDirty()));
  }
  DORVANE_ASSERT(isSound());
}

// Decides for every row that holds bytes or a memo whether its value goes
// out of line, moving values into and out of memos accordingly, and
// writes sizes and memoList anew. Rows without either are empty and stay
// so: they are passed over in runs, so a column of many empty values costs
// per value that is not empty (and the sizes column's bytes). The inline
// values that change on the way are merged in one pass at the end.
void c4_FormatB::rebuildSizesAndMemos(c4_FormatWalk& walk) {
  const bool empty = allValuesEmpty();
  // sizes_ is rewritten below, so the offsets must no longer read it.
  if (!empty) offsets_.leaveStored();
  releaseMemoList();
  memoList_.setLocation(0, 0);
  sizes_.setLocation(0, 0);
  sizes_.selectWidth(0);
  sizes_.setRows(rows_);
  if (empty) return;
  if (valuesStayInline()) {
    writeSizes();
    return;
  }
  c4_ColumnData* previous = walk.setWalkColumn(&memoList_);
  int lastMemo = -1;
  for (int row = nextValueRow(0, rows_); row < rows_;
       row = nextValueRow(row + 1, rows_)) {
    const Location location = itemLocation(row);
    const bool external =
        location.column != nullptr && location.column != &data_;
    if (wantsMemo(location.length, rows_)) {
      c4_ColumnData* memo = external ? location.column : memoColumn(row, true);
      commitMemo(walk, row, *memo, lastMemo);
      setValue(row, c4_ByteBuf(), true);
    } else if (external) {
      moveInline(row);
    }
  }
  walk.setWalkColumn(previous);
  mergePending();
  writeSizes();
  DORVANE_ASSERT(offsets_.isSound());
}

// A memo list entry: the rows passed since the last memo, then the memo.
void c4_FormatB::commitMemo(c4_FormatWalk& walk, int row, c4_ColumnData& memo,
                            int& lastMemo) {
  walk.storeValue(row - lastMemo - 1);
  lastMemo = row;
  walk.commitColumn(memo);
}

// The memo list written again from the memos as they are: after a
// rebuild, every memo is one that stays out of line.
void c4_FormatB::commitMemos(c4_FormatWalk& walk) {
  memoList_.setLocation(0, 0);
  c4_ColumnData* previous = walk.setWalkColumn(&memoList_);
  int lastMemo = -1;
  for (int row = memos_.nextRow(0, rows_); row < rows_;
       row = memos_.nextRow(row + 1, rows_)) {
    commitMemo(walk, row, *memos_.find(row), lastMemo);
  }
  walk.setWalkColumn(previous);
}

// No row has a memo or a pending value, and none is long enough to become
// a memo: the pass over the rows would change nothing.
bool c4_FormatB::valuesStayInline() {
  if (!memos_.empty() || !pending_.empty()) return false;
  int longest = 0;
  offsets_.forEachNonEmpty(
      [&longest](int, int length) { longest = std::max(longest, length); });
  return !wantsMemo(longest, rows_);
}

int c4_FormatB::nextValueRow(int row, int end) {
  int next = offsets_.nextNonEmpty(row);
  if (next >= offsets_.rowCount()) next = end;
  return memos_.nextRow(row, std::min(next, end));
}

// sizes_ holds zeros at width 0, and with every value merged the offsets
// hold the inline lengths. The longest goes in first, so that the column
// widens once, from nothing.
void c4_FormatB::writeSizes() {
  int longestRow = -1;
  int longest = 0;
  offsets_.forEachNonEmpty([&](int row, int length) {
    if (length > longest) {
      longest = length;
      longestRow = row;
    }
  });
  if (longestRow < 0) return;
  sizes_.setInt(longestRow, longest);
  offsets_.forEachNonEmpty(
      [&](int row, int length) { sizes_.setInt(row, length); });
}

// Brings a row's value back from its memo into data.
void c4_FormatB::moveInline(int row) {
  std::unique_ptr<c4_ColumnData> memo = memos_.take(row);
  const int length = loadedSize(*memo);
  c4_ByteBuf value;
  if (length > 0) {
    c4_ByteBuf buffer;
    const uint8_t* bytes = memo->readRange(0, length, buffer);
    if (bytes != nullptr) value = c4_ByteBuf(bytes, length, true);
  }
  setValue(row, value, true);
}

bool c4_FormatB::isSound() const {
  if (offsetsReady_ &&
      (offsets_.rowCount() != rows_ || offsets_.total() != data_.columnSize()))
    return false;
  return room() >= 0 && (!pending_.empty() || pendingGrowth_ == 0);
}

// --- Legacy layouts ---

void c4_FormatB::defineLegacy(char typeCode, c4_FormatHome& home) {
  forgetStored();
  rows_ = owner().rowCount();
  recalc_ = false;
  offsetsReady_ = false;
  sizes_.setLocation(0, 0);
  memoList_.setLocation(0, 0);
  if (typeCode == 'M') {
    legacy_ = Legacy::kMemos;
    legacyPositions_ = std::make_unique<c4_ColOfInts>(columnHome(), 4);
    data_.setLocation(0, 0);
    home.fetchOldLocation(sizes_);
    home.fetchOldLocation(*legacyPositions_);
  } else if (typeCode == 'B') {
    legacy_ = Legacy::kBytes;
    home.fetchOldLocation(data_);
    home.fetchOldLocation(sizes_);
  } else {
    legacy_ = Legacy::kStrings;
    home.fetchOldLocation(data_);
  }
  // The legacy layout has no sizes or memo list of its own to keep.
  recalc_ = true;
}

// Builds the offsets (and legacy memos) from the stored columns, turning a
// legacy layout into the current one. False when the stored columns cannot
// be made sense of.
bool c4_FormatB::buildOffsets() {
  offsets_.reset(rows_);
  const Legacy legacy = legacy_;
  legacy_ = Legacy::kNone;
  switch (legacy) {
    case Legacy::kStrings:
      return splitLegacyStrings();
    case Legacy::kMemos:
      return readLegacyMemos();
    case Legacy::kBytes:
      if (rows_ > 0 && !legacySizesFit()) {
        const int position = data_.filePosition();
        const int size = data_.columnSize();
        data_.setLocation(sizes_.filePosition(), sizes_.columnSize());
        sizes_.setLocation(position, size);
      }
      if (!chargeLegacy(loadedSize(data_))) return false;
      break;
    case Legacy::kNone:
      break;
  }
  return computeOffsets();
}

// The two legacy bytes columns may be stored in either order: true when
// sizes_ holds lengths that fit data_ as they are.
bool c4_FormatB::legacySizesFit() {
  const int dataSize = loadedSize(data_);
  if (!usableIntWidth(rows_, loadedSize(sizes_))) return false;
  if (!usableIntWidth(rows_, dataSize)) return true;
  sizes_.setRows(rows_);
  // Lengths of width 0 are all 0, however many rows there are.
  if (sizes_.currentWidth() == 0) return dataSize == 0;
  int64_t sum = 0;
  for (int row = 0; row < rows_; ++row) {
    const int32_t length = sizes_.getInt(row);
    if (length < 0) return false;
    sum += length;
  }
  return sum == dataSize;
}

// A legacy string column holds NUL-terminated strings back to back, one
// per row. The strings become inline values (an empty string: no bytes);
// a tail without NUL gets one. Fewer strings than rows counts as damage;
// strings beyond the last row are dropped.
bool c4_FormatB::splitLegacyStrings() {
  const int total = loadedSize(data_);
  if (total == 0) return true;
  if (!chargeLegacy(total)) return false;
  c4_ByteBuf buffer;
  const uint8_t* bytes = data_.readRange(0, total, buffer, true);
  if (bytes == nullptr) return false;
  std::vector<uint8_t> packed;
  std::vector<int32_t> offsets(1, 0);
  int start = 0;
  for (int i = 0; i < total && int(offsets.size()) <= rows_; ++i) {
    if (bytes[i] != 0 && i + 1 < total) continue;
    const int end = i + 1;  // past the NUL, or the unterminated tail
    if (end - start > 1 || bytes[i] != 0) {
      packed.insert(packed.end(), bytes + start, bytes + end);
      if (bytes[i] != 0) packed.push_back(0);
    }
    offsets.push_back(static_cast<int32_t>(packed.size()));
    start = end;
  }
  if (static_cast<int>(offsets.size()) != rows_ + 1) return false;
  return useInlineValues(packed, std::move(offsets));
}

bool c4_FormatB::chargeLegacy(int64_t bytes) {
  c4_FormatHome* home = owner().home();
  if (home == nullptr || bytes == 0) return true;
  if (!home->chargeLegacyBytes(bytes)) return false;
  legacyCharge_ += bytes;
  return true;
}

void c4_FormatB::refundLegacy() {
  c4_FormatHome* home = owner().home();
  if (home != nullptr && legacyCharge_ != 0)
    home->refundLegacyBytes(legacyCharge_);
  legacyCharge_ = 0;
}

// Makes packed, holding the rows' values back to back, the inline data,
// with offsets its rows + 1 running sums. False when data cannot grow that
// far.
bool c4_FormatB::useInlineValues(const std::vector<uint8_t>& packed,
                                 std::vector<int32_t> offsets) {
  data_.setLocation(0, 0);
  if (packed.empty()) return true;
  if (packed.size() > size_t(c4_ColumnData::kMaxSize) ||
      !data_.insertBytes(0, static_cast<int>(packed.size()), false))
    return false;
  data_.writeRange(0, c4_ByteBuf(packed.data(), int(packed.size())));
  offsets_.useVector(std::move(offsets));
  return true;
}

// Legacy memos: every row with a positive length in sizes_ has its value
// at the position legacyPositions_ gives. Values the next commit would
// keep inline (wantsMemo) are read inline now, through one probe column;
// only the others become memo columns. A column of many short legacy
// values so costs no column object per row, nor a move back inline at the
// commit. False when the inline values do not fit a column.
bool c4_FormatB::readLegacyMemos() {
  std::unique_ptr<c4_ColOfInts> positions = std::move(legacyPositions_);
  loadedSize(sizes_);
  loadedSize(*positions);
  const bool usable = rows_ > 0 && sizes_.setRows(rows_) &&
                      sizes_.currentWidth() > 0 && positions->setRows(rows_);
  std::vector<uint8_t> packed;
  std::vector<int32_t> offsets(1, 0);
  // The values are charged as a whole, before any is read.
  int64_t total = 0;
  for (int row = 0; usable && row < rows_; ++row)
    total += std::max(sizes_.getInt(row), 0);
  if (!chargeLegacy(total)) return false;
  c4_ColumnData probe(columnHome());
  c4_ByteBuf buffer;
  for (int row = 0; usable && row < rows_; ++row) {
    const int32_t length = sizes_.getInt(row);
    const int32_t position = positions->getInt(row);
    if (wantsMemo(length, rows_)) {
      auto memo = std::make_unique<c4_ColumnData>(columnHome());
      if (memo->useLocation(position, length)) memos_.put(row, std::move(memo));
    } else if (length > 0 && probe.useLocation(position, length)) {
      if (int64_t(packed.size()) + length > c4_ColumnData::kMaxSize)
        return false;
      const uint8_t* bytes = probe.readRange(0, length, buffer);
      if (bytes != nullptr) packed.insert(packed.end(), bytes, bytes + length);
    }
    offsets.push_back(static_cast<int32_t>(packed.size()));
  }
  sizes_.setLocation(0, 0);
  sizes_.setRows(rows_);
  return !usable || useInlineValues(packed, std::move(offsets));
}
