// Dorvane bulk loading: many rows given column by column.
//
// A ColumnBatch names, for each field, an array of values: row k of the
// batch is made of the k-th value of every array. View::appendColumns
// adds all its rows in one step, which costs a fraction of appending the
// same rows one at a time (no row is built, and each column grows once).
//
//   std::vector<int32_t> ids = ...;
//   std::vector<std::string_view> names = ...;
//   std::vector<double> scores = ...;
//   ColumnBatch batch;
//   batch.add(id, ids).add(name, names).add(score, scores);
//   Status s = people.appendColumns(batch);
//
// The batch borrows the arrays (and the characters the string views point
// at): they must stay unchanged until appendColumns returns. A batch can be
// appended to several views, and refilled with clear() and add() for the
// next slice of a large load; slices of some ten thousand rows keep the
// caller's buffers small at no cost in speed.
//
// Each array's element type must match its field's type: int32_t for
// kInt, int64_t for kLong, float for kFloat, double for kDouble, and
// std::string_view for kText (each text up to its first NUL) and kBytes.
// Subview columns cannot be loaded this way; they get empty nested views.
// appendColumns checks everything before it changes anything:
// kTypeMismatch for an array or view column of another type,
// kInvalidArgument for arrays of different lengths or a field given
// twice.

#ifndef DORVANE_COLUMN_BATCH_H_
#define DORVANE_COLUMN_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dorvane/field.h"

namespace dorvane {

class ColumnBatch {
 public:
  // One field's values: `count` elements of the given kind at `values`.
  struct Column {
    enum class Kind { kInt32, kInt64, kFloat, kDouble, kString };
    Field field;
    Kind kind;
    const void* values;
    size_t count;
  };

  ColumnBatch& add(const Field& field, const int32_t* values, size_t count);
  ColumnBatch& add(const Field& field, const int64_t* values, size_t count);
  ColumnBatch& add(const Field& field, const float* values, size_t count);
  ColumnBatch& add(const Field& field, const double* values, size_t count);
  ColumnBatch& add(const Field& field, const std::string_view* values,
                   size_t count);
  template <typename T>
  ColumnBatch& add(const Field& field, const std::vector<T>& values) {
    return add(field, values.data(), values.size());
  }
  // Forgets all columns.
  void clear() { columns_.clear(); }

  const std::vector<Column>& columns() const { return columns_; }
  // The rows in the batch: the length of its arrays (of the first one,
  // when they differ), 0 without columns.
  size_t rowCount() const;

 private:
  ColumnBatch& addColumn(const Field& field, Column::Kind kind,
                         const void* values, size_t count);

  std::vector<Column> columns_;
};

}  // namespace dorvane

#endif  // DORVANE_COLUMN_BATCH_H_
