// c4_FormatV: one subview table per row, built lazily from the stored
// sequence streams.

#include "persist/formats/format_v.h"

#include <algorithm>
#include <cstring>

#include "core/format_home.h"
#include "core/handler_seq.h"
#include "core/value_batch.h"
#include "core/value_types.h"
#include "core/varint.h"
#include "persist/formats/format_walk.h"

namespace {

int loadedSize(c4_ColumnData& column) {
  if (column.filePosition() < 0) {
    c4_ByteBuf unused;
    column.readRange(0, 0, unused);
  }
  return column.columnSize();
}

bool sameBytes(c4_ColumnData& a, c4_ColumnData& b) {
  const int size = loadedSize(a);
  if (size != loadedSize(b)) return false;
  if (size == 0) return true;
  c4_ByteBuf bufferA;
  c4_ByteBuf bufferB;
  const uint8_t* bytesA = a.readRange(0, size, bufferA);
  const uint8_t* bytesB = b.readRange(0, size, bufferB);
  return bytesA != nullptr && bytesB != nullptr &&
         std::memcmp(bytesA, bytesB, static_cast<size_t>(size)) == 0;
}

// Appends the rows of source's column to target, an empty column of a
// table being filled. Columns in source's own row numbering are read in
// runs; others (of a derived view) row by row through the row mapping.
// Values are gathered in batches that target takes in one step each; a
// subview value names a table that the next read may replace, so
// subviews go one at a time.
void copyColumn(c4_Sequence& source, int column, c4_Handler& target, int rows) {
  c4_Handler& from = *source.handlerAt(column);
  c4_Sequence* owner = source.handlerOwner(column);
  const bool oneByOne = from.property().typeCode() == 'V';
  c4_ValueBatch batch;
  int filled = 0;  // rows target holds
  c4_ByteBuf value;
  for (int row = 0; row < rows;) {
    int run = 1;
    if (owner == &source) {
      run = std::min(std::max(from.fetchRun(row, rows - row, value), 1),
                     rows - row);
    } else {
      const int at = source.mapRowTo(row, owner);
      if (at < 0) {
        from.clearedValue(value);
      } else {
        from.fetchValue(at, value, true);
      }
    }
    batch.add(value, run);
    row += run;
    if (oneByOne || batch.isFull() || row == rows) {
      target.insertBatch(filled, batch);
      filled += batch.rowCount();
      batch.clear();
    }
  }
}

}  // namespace

c4_FormatV::c4_FormatV(const c4_Prop& prop, c4_HandlerSeq& owner)
    : c4_FormatHandler(prop, owner),
      data_(columnHome()),
      value_{nullptr, nullptr},
      nextValue_(0),
      rows_(0),
      claimed_(0),
      inited_(false),
      legacyRowsMissing_(false) {}

c4_FormatV::~c4_FormatV() { forgetAll(); }

// --- Subview entries ---

c4_HandlerSeq* c4_FormatV::existingSubview(int row) const {
  if (row < 0 || row >= entryCount()) return nullptr;
  return subviews_[static_cast<size_t>(row)];
}

bool c4_FormatV::hasSubviewAt(int row) const {
  return existingSubview(row) != nullptr;
}

void c4_FormatV::putSubview(int row, c4_HandlerSeq* subview) {
  if (row >= entryCount()) subviews_.resize(static_cast<size_t>(row) + 1);
  subviews_[static_cast<size_t>(row)] = subview;
}

c4_HandlerSeq* c4_FormatV::subviewAt(int row) {
  setupSubviews();
  c4_HandlerSeq* subview = existingSubview(row);
  if (subview == nullptr) {
    subview = new c4_HandlerSeq(owner(), this);
    subview->addRef();
    putSubview(row, subview);
  }
  return subview;
}

void c4_FormatV::forgetSubview(int row) {
  c4_HandlerSeq* subview = existingSubview(row);
  if (subview == nullptr) return;
  subviews_[static_cast<size_t>(row)] = nullptr;
  subview->detachFromParent();
  subview->detachFromStorage(true);
  subview->releaseMappings();
  subview->release();
}

void c4_FormatV::forgetAll() {
  for (int row = entryCount() - 1; row >= 0; --row) forgetSubview(row);
  subviews_.clear();
  inited_ = false;
  releaseClaim();
}

// --- Claims on the stored structure ---

bool c4_FormatV::claimData(int size) {
  c4_FormatHome* home = owner().home();
  const int32_t position = data_.filePosition();
  if (home == nullptr || position == 0) return true;
  if (!home->claimStructureRange(position, size)) return false;
  claimed_ = position;
  return true;
}

void c4_FormatV::releaseClaim() {
  c4_FormatHome* home = owner().home();
  if (claimed_ != 0 && home != nullptr) home->releaseStructureRange(claimed_);
  claimed_ = 0;
}

// After rows are inserted or removed, the stored bytes no longer match:
// the next commit writes the column anew.
void c4_FormatV::markForRewrite() {
  releaseClaim();
  data_.setLocation(0, 0);
}

// --- Definition ---

void c4_FormatV::defineFrom(int rows, c4_VarintReader* cursor) {
  forgetAll();
  rows_ = rows;
  legacyRowsMissing_ = false;
  if (cursor != nullptr) {
    data_.readLocation(*cursor);
  } else {
    data_.setLocation(0, 0);
  }
}

void c4_FormatV::setupSubviews() {
  if (inited_) return;
  inited_ = true;
  const int size = loadedSize(data_);
  if (size == 0) return;
  if (owner().depth() >= c4_HandlerSeq::kMaxStoredDepth) return;
  if (!claimData(size)) return;
  c4_ByteBuf buffer;
  const uint8_t* bytes = data_.readRange(0, size, buffer);
  if (bytes != nullptr) readStoredSubviews(bytes, size);
}

bool c4_FormatV::storedDataCoversRows() {
  return loadedSize(data_) >= 2 * int64_t{rows_};
}

// Walks the sequence streams row by row. Each row with rows of its own
// gets its subview, which reads its part of the stream itself.
void c4_FormatV::readStoredSubviews(const uint8_t* bytes, int size) {
  int at = 0;
  for (int row = 0; row < rows_ && at < size; ++row) {
    c4_VarintReader head(bytes + at, size - at);
    head.readNumber();  // reserved
    const int32_t count = head.readNumber();
    if (head.failed()) return;
    if (count < 1) {
      at += head.offset();
      continue;
    }
    c4_VarintReader part(bytes + at, size - at);
    c4_HandlerSeq* subview = subviewAt(row);
    if (!subview->loadStructure(part, false)) {
      forgetSubview(row);
      return;
    }
    at += part.offset();
  }
}

void c4_FormatV::defineLegacy(char, c4_FormatHome& home) {
  forgetAll();
  rows_ = owner().rowCount();
  data_.setLocation(0, 0);
  inited_ = true;  // the legacy stream holds the subviews themselves
  legacyRowsMissing_ = false;
  if (owner().depth() >= c4_HandlerSeq::kMaxStoredDepth) return;
  for (int row = 0; row < rows_; ++row) {
    const int32_t count = home.fetchOldValue();
    if (home.legacyFailed() || count < 0 ||
        count > c4_HandlerSeq::kMaxStoredRows) {
      legacyRowsMissing_ = true;
      return;
    }
    if (count == 0) continue;
    c4_HandlerSeq* subview = subviewAt(row);
    subview->setRowCount(count);
    subview->loadOldStructure();
  }
}

// --- Values ---

int c4_FormatV::valueSize(int row) {
  setupSubviews();
  c4_HandlerSeq* subview = existingSubview(row);
  return subview != nullptr ? subview->rowCount() : 0;
}

const void* c4_FormatV::getItem(int row, int& length) {
  c4_Sequence*& slot = value_[nextValue_];
  nextValue_ ^= 1;
  slot = subviewAt(row);
  length = c4_ValueTypes::kSubviewSize;
  return &slot;
}

// A new subview of this column holding a copy of source's rows and
// columns. Columns are copied one at a time in runs of equal values
// (fetchRun), so a copy costs as much as the source's stored values, not
// its row count: a view of a huge number of all-zero rows is stored in a
// few bytes and copies as cheaply. The copy is not reachable from any
// table while it is filled, so copying a view into its own subtree cannot
// recurse without end.
c4_HandlerSeq* c4_FormatV::copyOf(c4_Sequence& source) {
  c4_HandlerSeq* copy = new c4_HandlerSeq(owner(), this);
  copy->addRef();
  const int rows = source.rowCount();
  std::vector<bool> filled(static_cast<size_t>(copy->handlerCount()));
  for (int c = 0; c < source.handlerCount(); ++c) {
    const int column = copy->ensureColumn(source.handlerAt(c)->property());
    if (column < 0) continue;
    if (static_cast<size_t>(column) >= filled.size())
      filled.resize(static_cast<size_t>(column) + 1);
    if (filled[static_cast<size_t>(column)]) continue;
    filled[static_cast<size_t>(column)] = true;
    copyColumn(source, c, *copy->handlerAt(column), rows);
  }
  // Columns the source lacks hold their default in every row.
  c4_ByteBuf cleared;
  for (int c = 0; c < copy->handlerCount(); ++c) {
    if (static_cast<size_t>(c) < filled.size() &&
        filled[static_cast<size_t>(c)])
      continue;
    c4_Handler* handler = copy->handlerAt(c);
    handler->clearedValue(cleared);
    handler->insertValues(0, cleared, rows);
  }
  copy->setRowCount(rows);
  return copy;
}

void c4_FormatV::setItem(int row, const c4_ByteBuf& bytes) {
  setupSubviews();
  c4_Sequence* source = c4_ValueTypes::subviewOf(bytes);
  if (source != nullptr && source == existingSubview(row)) return;
  c4_HandlerSeq* copy = source != nullptr ? copyOf(*source) : nullptr;
  forgetSubview(row);
  if (copy != nullptr) putSubview(row, copy);
}

void c4_FormatV::insertValues(int row, const c4_ByteBuf& bytes, int count) {
  if (count <= 0) return;
  setupSubviews();
  if (row < entryCount()) {
    subviews_.insert(subviews_.begin() + row, static_cast<size_t>(count),
                     nullptr);
  }
  rows_ += count;
  markForRewrite();
  if (c4_ValueTypes::subviewOf(bytes) == nullptr) return;
  for (int k = 0; k < count; ++k) setItem(row + k, bytes);
}

void c4_FormatV::removeValues(int row, int count) {
  if (count <= 0) return;
  setupSubviews();
  for (int k = 0; k < count; ++k) forgetSubview(row + k);
  const int end = std::min(row + count, entryCount());
  if (row < end)
    subviews_.erase(subviews_.begin() + row, subviews_.begin() + end);
  rows_ -= count;
  markForRewrite();
}

int c4_FormatV::fetchRun(int row, int count, c4_ByteBuf& buf) {
  setupSubviews();
  if (hasSubviewAt(row)) {
    fetchValue(row, buf, true);
    return 1;
  }
  clearedValue(buf);
  int run = 1;
  while (run < count && !hasSubviewAt(row + run)) {
    if (row + run >= entryCount()) return count;
    ++run;
  }
  return run;
}

void c4_FormatV::moveValue(int from, int to) {
  if (from == to) return;
  setupSubviews();
  const int dest = from < to ? to - 1 : to;
  const int last = std::max(from, dest);
  if (last >= entryCount()) {
    if (existingSubview(from) == nullptr && dest >= entryCount()) return;
    subviews_.resize(static_cast<size_t>(last) + 1);
  }
  const auto at = subviews_.begin();
  if (from < dest) {
    std::rotate(at + from, at + from + 1, at + dest + 1);
  } else {
    std::rotate(at + dest, at + from, at + from + 1);
  }
  markForRewrite();
}

void c4_FormatV::exchangeSubview(int row, c4_SubviewColumn& other,
                                 int otherRow) {
  // Subview columns are all of this format.
  exchangeSubviews(*this, row, static_cast<c4_FormatV&>(other), otherRow);
}

void c4_FormatV::exchangeSubviews(c4_FormatV& a, int rowA, c4_FormatV& b,
                                  int rowB) {
  a.setupSubviews();
  b.setupSubviews();
  c4_HandlerSeq* fromA = a.existingSubview(rowA);
  c4_HandlerSeq* fromB = b.existingSubview(rowB);
  if (fromA == fromB) return;
  a.putSubview(rowA, fromB);
  b.putSubview(rowB, fromA);
}

// --- Storage ---

void c4_FormatV::releaseMapping() {
  if (inited_) {
    for (int row = 0; row < entryCount(); ++row) {
      c4_HandlerSeq* subview = existingSubview(row);
      if (subview == nullptr) continue;
      subview->releaseMappings();
      if (subview->useCount() == 1 && subview->rowCount() == 0)
        forgetSubview(row);
    }
  }
  data_.releaseSegments();
}

void c4_FormatV::swapByteOrder() {
  setupSubviews();
  for (int row = 0; row < entryCount(); ++row) {
    if (c4_HandlerSeq* subview = existingSubview(row))
      subview->swapAllByteOrder();
  }
}

void c4_FormatV::commitTo(c4_FormatWalk& walk) {
  setupSubviews();
  c4_ColumnData fresh(nullptr);
  c4_ColumnData* previous = walk.setWalkColumn(&fresh);
  for (int row = 0; row < rows_; ++row) {
    c4_HandlerSeq* subview = existingSubview(row);
    if (subview == nullptr) {
      walk.storeValue(0);
      walk.storeValue(0);
      continue;
    }
    walk.commitSequence(*subview, false);
    if (subview->rowCount() == 0 && subview->useCount() == 1)
      forgetSubview(row);
  }
  walk.setWalkColumn(previous);
  // A serializing save writes the new bytes and leaves the table's own
  // column, location and dirty flag as they are.
  if (walk.serializing()) {
    walk.commitColumn(fresh);
    return;
  }
  if (!sameBytes(fresh, data_)) replaceData(fresh);
  walk.commitColumn(data_);
}

// data_ takes over the bytes of fresh, as a changed column.
void c4_FormatV::replaceData(c4_ColumnData& fresh) {
  releaseClaim();
  data_.setLocation(0, 0);
  const int size = fresh.columnSize();
  if (size == 0) return;
  c4_ByteBuf buffer;
  const uint8_t* bytes = fresh.readRange(0, size, buffer);
  if (bytes != nullptr && data_.insertBytes(0, size, false))
    data_.writeRange(0, c4_ByteBuf(bytes, size));
}
