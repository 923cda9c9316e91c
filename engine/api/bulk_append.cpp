// Appending a ColumnBatch to a table (see bulk_append.h).

#include "api/bulk_append.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "api/access.h"
#include "api/errors.h"
#include "core/cell_ref.h"
#include "core/column_append.h"
#include "core/handler.h"
#include "core/row_value.h"
#include "core/sequence.h"
#include "core/value_batch.h"

namespace dorvane {
namespace internal {
namespace {

using Column = ColumnBatch::Column;

bool kindFits(Column::Kind kind, Type type) {
  switch (kind) {
    case Column::Kind::kInt32:
      return type == Type::kInt;
    case Column::Kind::kInt64:
      return type == Type::kLong;
    case Column::Kind::kFloat:
      return type == Type::kFloat;
    case Column::Kind::kDouble:
      return type == Type::kDouble;
    case Column::Kind::kString:
      return type == Type::kText || type == Type::kBytes;
  }
  return false;
}

const char* kindName(Column::Kind kind) {
  switch (kind) {
    case Column::Kind::kInt32:
      return "int32_t";
    case Column::Kind::kInt64:
      return "int64_t";
    case Column::Kind::kFloat:
      return "float";
    case Column::Kind::kDouble:
      return "double";
    case Column::Kind::kString:
      return "string";
  }
  return "unknown";
}

const std::string_view* strings(const Column& column) {
  return static_cast<const std::string_view*>(column.values);
}

// Everything appendColumns checks before it changes anything.
Status validate(c4_Sequence& rows, const ColumnBatch& batch) {
  const size_t count = batch.rowCount();
  std::vector<int> seen;
  for (const Column& column : batch.columns()) {
    const Field& field = column.field;
    if (!kindFits(column.kind, field.type()))
      return Status(StatusCode::kTypeMismatch,
                    "field '" + field.name() + "' is " +
                        typeName(field.type()) + ", given " +
                        kindName(column.kind) + " values");
    if (column.count != count)
      return Status(StatusCode::kInvalidArgument,
                    "field '" + field.name() + "' has " +
                        std::to_string(column.count) + " values, not " +
                        std::to_string(count));
    const int id = Access::prop(field).propId();
    for (int other : seen) {
      if (other == id)
        return Status(StatusCode::kInvalidArgument,
                      "field '" + field.name() + "' is given twice");
    }
    seen.push_back(id);
    const int at = rows.findColumn(id);
    if (at >= 0) {
      const char code = rows.handlerAt(at)->property().typeCode();
      if (code != static_cast<char>(field.type()))
        return typeMismatch(field, code);
    }
    if (column.kind == Column::Kind::kString) {
      for (size_t k = 0; k < count; ++k) {
        if (strings(column)[k].size() >= static_cast<size_t>(INT_MAX))
          return Status(
              StatusCode::kTooLarge,
              "a value of 2 GiB or more in field '" + field.name() + "'");
      }
    }
  }
  if (count > static_cast<size_t>(INT_MAX - rows.rowCount()))
    return Status(StatusCode::kTooLarge,
                  "a view of more than " + std::to_string(INT_MAX) + " rows");
  return Status();
}

// Most rows per batch handed to a column: a column opens room for a batch
// in one step, and the batch's copy of the values stays small (texts and
// bytes also end a batch once it is full, c4_ValueBatch::kFullBytes).
constexpr size_t kBatchRows = c4_ColumnAppend::kBatchRows;

// The bytes the engine stores for a text (up to its first NUL, then a
// NUL; nothing for the empty text) or a bytes value (as it is).
std::string_view storedBytes(std::string_view value, Type type) {
  if (type == Type::kBytes) return value;
  const size_t length = value.find('\0');
  return value.substr(0, length);
}

// Gathers rows of a column into batches.
class BatchFiller {
 public:
  explicit BatchFiller(const Column& column) : column_(column) {}

  // Adds rows from first on to batch, at most count of them and at least
  // one, and returns how many.
  int fill(c4_ValueBatch& batch, size_t first, int count) {
    switch (column_.kind) {
      case Column::Kind::kInt32:
        return numbers<int32_t>(batch, first, count);
      case Column::Kind::kInt64:
        return numbers<int64_t>(batch, first, count);
      case Column::Kind::kFloat:
        return numbers<float>(batch, first, count);
      case Column::Kind::kDouble:
        return numbers<double>(batch, first, count);
      case Column::Kind::kString:
        break;
    }
    return texts(batch, first, count);
  }

 private:
  template <typename T>
  int numbers(c4_ValueBatch& batch, size_t first, int count) {
    batch.addRows(static_cast<const T*>(column_.values) + first, sizeof(T),
                  count);
    return count;
  }

  int texts(c4_ValueBatch& batch, size_t first, int most) {
    const bool text = column_.field.type() == Type::kText;
    bytes_.clear();
    sizes_.clear();
    int count = 0;
    while (count < most && (count == 0 || static_cast<int64_t>(bytes_.size()) <
                                              c4_ValueBatch::kFullBytes)) {
      const size_t k = first + static_cast<size_t>(count++);
      const std::string_view value =
          storedBytes(strings(column_)[k], column_.field.type());
      bytes_.insert(bytes_.end(), value.begin(), value.end());
      const bool terminated = text && !value.empty();
      if (terminated) bytes_.push_back('\0');
      sizes_.push_back(static_cast<int>(value.size() + terminated));
    }
    batch.addRows(bytes_.data(), sizes_.data(), count);
    return count;
  }

  const Column& column_;
  std::vector<char> bytes_;
  std::vector<int> sizes_;
};

// Inserts the column's values at row of h, batch by batch.
void insertColumn(c4_Handler& h, int row, const Column& column) {
  BatchFiller filler(column);
  c4_ValueBatch batch;
  for (size_t first = 0; first < column.count;) {
    batch.clear();
    const int count = filler.fill(
        batch, first,
        static_cast<int>(std::min(kBatchRows, column.count - first)));
    h.insertBatch(row, batch);
    row += count;
    first += static_cast<size_t>(count);
  }
}

// The fast path: column by column into a table of stored columns.
void appendByColumns(c4_Sequence& rows, const ColumnBatch& batch) {
  std::vector<const Column*> given;
  for (const Column& column : batch.columns()) {
    const int at = rows.ensureColumn(Access::prop(column.field));
    if (given.size() <= static_cast<size_t>(at)) given.resize(at + 1, nullptr);
    given[static_cast<size_t>(at)] = &column;
  }
  c4_ColumnAppend append(rows, static_cast<int>(batch.rowCount()));
  for (size_t c = 0; c < given.size(); ++c) {
    if (given[c] == nullptr) continue;
    const int column = static_cast<int>(c);
    insertColumn(*rows.handlerAt(column), append.start(), *given[c]);
    append.given(column);
  }
  append.finish();
}

// Any other view: one row at a time, each built in a row value from a
// batch of one row per column.
// False when the view refuses a row (none is added after it).
bool appendByRows(c4_Sequence& rows, const ColumnBatch& batch) {
  std::vector<BatchFiller> fillers(batch.columns().begin(),
                                   batch.columns().end());
  c4_RowValue row;
  c4_ValueBatch value;
  for (size_t k = 0; k < batch.rowCount(); ++k) {
    for (size_t c = 0; c < fillers.size(); ++c) {
      value.clear();
      fillers[c].fill(value, k, 1);
      row.cell(Access::prop(batch.columns()[c].field)).write(value.value(0));
    }
    if (!rows.insertRowsAt(rows.rowCount(), row.cursor(), 1)) return false;
  }
  return true;
}

}  // namespace

Status appendColumns(c4_Sequence& rows, const ColumnBatch& batch) {
  Status status = validate(rows, batch);
  if (!status.ok() || batch.rowCount() == 0) return status;
  for (const Column& column : batch.columns()) {
    if (rows.findColumn(Access::prop(column.field).propId()) < 0 &&
        rows.ensureColumn(Access::prop(column.field)) < 0)
      return cannotAddColumn(column.field);
  }
  if (c4_ColumnAppend::fits(rows)) {
    appendByColumns(rows, batch);
  } else if (!appendByRows(rows, batch)) {
    return refusal(rows, "the view cannot grow by " +
                             std::to_string(batch.rowCount()) + " rows");
  }
  return Status();
}

}  // namespace internal
}  // namespace dorvane
