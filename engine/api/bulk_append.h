// Appending a ColumnBatch to a table: the engine side of
// View::appendColumns.
//
// A table that stores its own rows (a c4_HandlerSeq other than a computed
// view) and has no derived views following it takes each column's values
// in batches (c4_Handler::insertBatch): every column grows once per batch,
// and no row is assembled. Any other view takes the rows one at a time, as
// View::append would, until it refuses one.

#ifndef DORVANE_API_BULK_APPEND_H_
#define DORVANE_API_BULK_APPEND_H_

#include "dorvane/column_batch.h"
#include "dorvane/status.h"

class c4_Sequence;

namespace dorvane {
namespace internal {

// Appends the batch's rows at the end of rows; nothing changes on error
// (see View::appendColumns for the checks).
Status appendColumns(c4_Sequence& rows, const ColumnBatch& batch);

}  // namespace internal
}  // namespace dorvane

#endif  // DORVANE_API_BULK_APPEND_H_
