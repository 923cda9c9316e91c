// ColumnBatch: the arrays of a bulk load, gathered for View::appendColumns.

#include "dorvane/column_batch.h"

namespace dorvane {

// Stores only the field, kind, pointer and count, so the caller's array is not copied and must
// stay alive and unchanged until the batch has been appended. Returns *this so that add calls can
// be chained.
ColumnBatch& ColumnBatch::addColumn(const Field& field, Column::Kind kind,
                                    const void* values, size_t count) {
  columns_.push_back(Column{field, kind, values, count});
  return *this;
}

// Each typed add only records the Kind that matches its pointer type. Whether that kind suits the
// field's type, and whether the counts agree, is checked later when the batch is appended.
ColumnBatch& ColumnBatch::add(const Field& field, const int32_t* values,
                              size_t count) {
  return addColumn(field, Column::Kind::kInt32, values, count);
}

ColumnBatch& ColumnBatch::add(const Field& field, const int64_t* values,
                              size_t count) {
  return addColumn(field, Column::Kind::kInt64, values, count);
}

ColumnBatch& ColumnBatch::add(const Field& field, const float* values,
                              size_t count) {
  return addColumn(field, Column::Kind::kFloat, values, count);
}

ColumnBatch& ColumnBatch::add(const Field& field, const double* values,
                              size_t count) {
  return addColumn(field, Column::Kind::kDouble, values, count);
}

ColumnBatch& ColumnBatch::add(const Field& field,
                              const std::string_view* values, size_t count) {
  return addColumn(field, Column::Kind::kString, values, count);
}

// The first column's count stands for the whole batch, and an empty batch has 0 rows. Columns
// whose counts differ from it are rejected when the batch is validated, not here.
size_t ColumnBatch::rowCount() const {
  return columns_.empty() ? 0 : columns_.front().count;
}

}  // namespace dorvane
