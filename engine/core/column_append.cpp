// c4_ColumnAppend: rows appended to a table column by column.

#include "core/column_append.h"

#include <algorithm>
#include <cstdint>

#include "core/byte_buf.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/sequence.h"
#include "core/value_batch.h"

// dynamic_cast gives null for any other kind of sequence, which then does not fit; a table with
// dependents does not fit either.
bool c4_ColumnAppend::fits(c4_Sequence& rows) {
  const auto* table = dynamic_cast<c4_HandlerSeq*>(&rows);
  return table != nullptr && table->storesRows() &&
         rows.dependents() == nullptr;
}

c4_ColumnAppend::c4_ColumnAppend(c4_Sequence& rows, int count)
    : rows_(rows),
      start_(rows.rowCount()),
      count_(count),
      given_(static_cast<size_t>(rows.handlerCount()), false) {
  // The row count grows before any column gets values; the columns then catch up through
  // insertFixed or finish.
  rows_.setRowCount(start_ + count_);
}

void c4_ColumnAppend::given(int column) {
  given_[static_cast<size_t>(column)] = true;
}

void c4_ColumnAppend::insertFixed(int column, const void* values, int size) {
  c4_Handler& h = *rows_.handlerAt(column);
  const auto* bytes = static_cast<const uint8_t*>(values);
  c4_ValueBatch batch;
  // Batches of at most kBatchRows: count 10000 gives 4096, 4096 and 1808 rows at start, start +
  // 4096 and start + 8192. The offset is computed in 64 bits so done * size cannot overflow int.
  for (int done = 0; done < count_;) {
    const int rows = std::min(kBatchRows, count_ - done);
    batch.clear();
    batch.addRows(bytes + int64_t{done} * size, size, rows);
    h.insertBatch(start_ + done, batch);
    done += rows;
  }
  given(column);
}

void c4_ColumnAppend::finish() {
  c4_ByteBuf cleared;
  for (size_t c = 0; c < given_.size(); ++c) {
    // Given columns keep their values; each other column takes its cleared value count_ times at
    // start_ and is then marked, so a second finish adds nothing.
    if (given_[c]) continue;
    c4_Handler& h = *rows_.handlerAt(static_cast<int>(c));
    h.clearedValue(cleared);
    h.insertValues(start_, cleared, count_);
    given_[c] = true;
  }
}
