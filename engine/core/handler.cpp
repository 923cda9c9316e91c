// c4_Handler: shared operations of all columns.

#include "core/handler.h"

#include "core/value_batch.h"
#include "core/value_types.h"

void c4_Handler::defineFrom(int, c4_VarintReader*) {}

void c4_Handler::commitTo(c4_FormatWalk&) {}

void c4_Handler::defineLegacy(char, c4_FormatHome&) {}

c4_ColumnData* c4_Handler::memoColumn(int, bool) { return nullptr; }

void c4_Handler::insertBatch(int row, const c4_ValueBatch& batch) {
  // Each run goes in after the previous one, since row advances by that run's count.
  for (int run = 0; run < batch.runCount(); ++run) {
    insertValues(row, batch.value(run), batch.count(run));
    row += batch.count(run);
  }
}

bool c4_Handler::canSetItem(int, const c4_ByteBuf&) { return true; }

bool c4_Handler::canInsertValues(const c4_ByteBuf&, int) { return true; }

bool c4_Handler::hasSubviewAt(int) const { return false; }

void c4_Handler::clearedValue(c4_ByteBuf& buf) const {
  c4_ValueTypes::clearedValue(property_.typeCode(), buf);
}

void c4_Handler::fetchValue(int row, c4_ByteBuf& buf, bool copySmall) {
  int length = 0;
  const void* bytes = getItem(row, length);
  // Only values of at most 8 bytes are copied, as those may sit in the scratch area; longer ones
  // stay borrowed.
  buf = c4_ByteBuf(bytes, length, copySmall && length <= 8);
}

int c4_Handler::fetchRun(int row, int, c4_ByteBuf& buf) {
  // The base knows of no runs, so it reads one row and reports a run of 1.
  fetchValue(row, buf, true);
  return 1;
}

int c4_Handler::compareValue(int row, const c4_ByteBuf& bytes) {
  // The given bytes may sit in this column's scratch area.
  const c4_ByteBuf given(bytes.data(), bytes.size(), bytes.size() <= 8);
  c4_ByteBuf own;
  // The row's own value is borrowed uncopied, because nothing reads this column again before the
  // comparison.
  fetchValue(row, own, false);
  return c4_ValueTypes::compareValues(property_.typeCode(), own, given);
}

void c4_Handler::moveValue(int from, int to) {
  if (from == to) return;
  c4_ByteBuf value;
  fetchValue(from, value, false);
  // The value is copied whole, whatever its size, before removeValues can shift or drop its bytes.
  const c4_ByteBuf copy(value.data(), value.size(), true);
  removeValues(from, 1);
  // After the removal, the rows past from move down one. For example, from 2 to 5 reinserts at 4,
  // in front of the value first at 5.
  insertValues(from < to ? to - 1 : to, copy, 1);
}
