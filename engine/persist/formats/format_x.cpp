// The integer formats: values in one adaptive-width integer column.

#include "persist/formats/format_x.h"

#include <algorithm>
#include <cstring>

#include "core/byte_buf.h"
#include "core/format_home.h"
#include "core/handler_seq.h"
#include "core/int_width.h"
#include "core/value_batch.h"
#include "core/varint.h"
#include "persist/formats/format_walk.h"

c4_FormatX::c4_FormatX(const c4_Prop& prop, c4_HandlerSeq& owner)
    : c4_FormatX(prop, owner, 4) {}

c4_FormatX::c4_FormatX(const c4_Prop& prop, c4_HandlerSeq& owner, int itemBytes)
    : c4_FormatHandler(prop, owner), column_(columnHome(), itemBytes) {
  if (itemBytes == 8) column_.selectWidth(64);
}

void c4_FormatX::defineFrom(int rows, c4_VarintReader* cursor) {
  if (cursor != nullptr) {
    column_.readLocation(*cursor);
    column_.setRows(rows);
    return;
  }
  column_.setLocation(0, 0);
  if (column_.itemBytes() == 8 && rows > 0 &&
      int64_t{rows} * 8 <= c4_ColumnData::kMaxSize) {
    // A fresh 64-bit column holds every row, so the width stays 64.
    column_.insertBytes(0, rows * 8, true);
  }
  column_.setRows(rows);
}

void c4_FormatX::swapByteOrder() { column_.swapItems(); }

void c4_FormatX::commitTo(c4_FormatWalk& walk) {
  if (column_.isDirty()) column_.fitByteSize(true);
  walk.commitColumn(column_);
}

void c4_FormatX::defineLegacy(char, c4_FormatHome& home) {
  home.fetchOldLocation(column_);
  column_.setRows(owner().rowCount());
}

int c4_FormatX::valueSize(int) { return column_.itemBytes(); }

const void* c4_FormatX::getItem(int row, int& length) {
  return column_.getItem(row, length);
}

void c4_FormatX::setItem(int row, const c4_ByteBuf& bytes) {
  column_.setItem(row, bytes);
}

bool c4_FormatX::startsNarrow(const c4_ByteBuf& value, int count) const {
  return column_.rowCount() == 0 && column_.itemBytes() == 8 &&
         value.isAllZero() &&
         c4_IntWidth::packedSize(count, 64) > c4_ColumnData::kMaxSize;
}

void c4_FormatX::insertValues(int row, const c4_ByteBuf& bytes, int count) {
  if (startsNarrow(bytes, count)) column_.selectWidth(0);
  column_.insertItems(row, bytes, count);
}

bool c4_FormatX::canSetItem(int row, const c4_ByteBuf& bytes) {
  return column_.canHold(std::max<int64_t>(column_.rowCount(), row + 1LL),
                         bytes);
}

bool c4_FormatX::canInsertValues(const c4_ByteBuf& bytes, int count) {
  return startsNarrow(bytes, count) ||
         column_.canHold(int64_t{column_.rowCount()} + count, bytes);
}

void c4_FormatX::insertBatch(int row, const c4_ValueBatch& batch) {
  // An empty long or double column, created at 64 bits, takes a batch of
  // one run of many zero rows at width 0: it reads the same, and a few
  // bytes of a datafile (a column of width 0 claiming millions of rows)
  // cannot make it fill rows x 8 bytes.
  if (column_.rowCount() == 0 && batch.runCount() == 1 && batch.count(0) > 1 &&
      batch.value(0).isAllZero()) {
    column_.selectWidth(0);
  }
  if (!column_.insertItems(row, c4_ByteBuf(), batch.rowCount())) return;
  const c4_ByteBuf all = batch.allBytes();
  if (batch.oneRowPerRun() &&
      all.size() == int64_t{batch.rowCount()} * column_.itemBytes()) {
    // A bulk load: every value in full, back to back.
    column_.setItems(row, all.data(), batch.rowCount());
    return;
  }
  for (int run = 0; run < batch.runCount(); ++run) {
    const c4_ByteBuf value = batch.value(run);
    const int count = batch.count(run);
    if (!value.isAllZero()) {
      for (int k = 0; k < count; ++k) column_.setItem(row + k, value);
    }
    row += count;
  }
}

void c4_FormatX::removeValues(int row, int count) {
  column_.removeItems(row, count);
}

// Rows holding the same value as row run on with it, so a column of one
// repeated value is copied in one step; the scan stops at the first row
// that differs, which the next run starts from.
int c4_FormatX::fetchRun(int row, int count, c4_ByteBuf& buf) {
  fetchValue(row, buf, true);
  if (column_.currentWidth() == 0) return count;
  // buf holds its own copy of the item (at most 8 bytes).
  const int limit = std::min(count, column_.rowCount() - row);
  int run = 1;
  int length = 0;
  while (run < limit) {
    const uint8_t* next = column_.getItem(row + run, length);
    if (length != buf.size() ||
        std::memcmp(next, buf.data(), size_t(length)) != 0)
      break;
    ++run;
  }
  return run;
}

void c4_FormatX::releaseMapping() { column_.releaseSegments(); }
