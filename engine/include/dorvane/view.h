// Dorvane views and rows: reading and changing the rows of a view.
//
// A View is a list of rows with typed columns (field.h). It is a view of a
// storage (storage.h), a nested view held in a cell of a subview column,
// or a free-standing view in memory. Copies of a View are handles on the
// same rows: a change through one is seen through all.
//
//   View people = View::fromDescription("name:S,age:I").value();
//   const Field name("name", Type::kText);
//   const Field age("age", Type::kInt);
//
//   NewRow row;                          // a detached row
//   row.setText(name, "alice");
//   row.setInt(age, 42);
//   people.append(row);                  // row 0
//   people.row(0).setInt(age, 43);
//
//   for (Row person : people)
//     std::printf("%s %d\n", person.getText(name).c_str(),
//                 person.getInt(age));
//
//   NewRow key;
//   key.setText(name, "ALICE");
//   int at = people.find(key);           // 0: texts compare ignoring case
//
// Many rows at once: View::appendColumns (column_batch.h) takes whole
// columns of values and is much faster than appending row by row.
//
// Reading cells. Typed getters return the value, or the type's default
// (0, "", no bytes, an empty view) when the cell cannot be read as that
// type: the row does not exist, the view has no column for the field, or
// the column holds another type. Row::check tells which.
//
// Writing cells and changing rows return a Status: kOutOfRange for a row
// or position outside the view, kTypeMismatch for a column of another
// type than the field's, kReadOnly for a view that cannot change;
// nothing changes then. Writing a field the view lacks adds it as a new
// column (default values in the other rows).
//
// Lifetimes. A View keeps its rows alive, and the storage or outer view
// it was taken from. A Row is a position in a view: valid while some View
// holds the view and the index is in range; it holds no reference itself.
// Texts and bytes come back as owned copies, except from getTextView,
// whose result is valid until the view changes or the same column is read
// again.
//
// Order and searching. find() scans. lowerBound() and countEqual() bisect
// and need the view sorted: by all its columns in column order for
// lowerBound, by the key's fields for countEqual. Rows order column by
// column; texts compare ignoring ASCII case, bytes bytewise, numbers by
// value.

#ifndef DORVANE_VIEW_H_
#define DORVANE_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dorvane/field.h"
#include "dorvane/status.h"

// The engine's table behind a view; opaque to programs using this API.
class c4_Sequence;

namespace dorvane {

class ColumnBatch;
class View;

// One row of a view: typed reads and writes of its cells.
class Row {
 public:
  int index() const { return index_; }
  // The row lies within its view.
  bool exists() const;
  // The view has a column for the field (of any type).
  bool has(const Field& field) const;
  // Why a getter of field's type would give the default: ok when the cell
  // exists and holds field.type(); else kOutOfRange, kNotFound (no such
  // column) or kTypeMismatch.
  Status check(const Field& field) const;

  int32_t getInt(const Field& field) const;
  int64_t getLong(const Field& field) const;
  float getFloat(const Field& field) const;
  double getDouble(const Field& field) const;
  std::string getText(const Field& field) const;
  // The text without a copy; valid until the view changes or the column
  // is read again.
  std::string_view getTextView(const Field& field) const;
  std::string getBytes(const Field& field) const;
  // The nested view; changing it changes this row's cell. A subview field
  // the view lacks becomes a column first, so that the nested view
  // belongs to the row.
  View getView(const Field& field) const;

  Status setInt(const Field& field, int32_t value);
  Status setLong(const Field& field, int64_t value);
  Status setFloat(const Field& field, float value);
  Status setDouble(const Field& field, double value);
  // The text up to its first NUL character.
  Status setText(const Field& field, std::string_view text);
  Status setBytes(const Field& field, std::string_view bytes);
  // Makes the nested view a copy of view's rows.
  Status setView(const Field& field, const View& view);

 protected:
  Row(c4_Sequence* rows, int index) : rows_(rows), index_(index) {}

  c4_Sequence* rows_;
  int index_;

 private:
  friend class View;
  friend struct internal::Access;
  bool readable(const Field& field) const;
  template <typename Write>
  Status store(const Field& field, Type type, Write write);
};

// A detached row: built cell by cell, then appended or inserted into
// views, or used as a search key. It has the fields written into it, in
// the order first written.
class NewRow : public Row {
 public:
  NewRow();
  // A copy of a row's values (of all its view's columns).
  explicit NewRow(const Row& row);
  NewRow(const NewRow& other);
  NewRow& operator=(const NewRow& other);
  ~NewRow();
};

class View {
 public:
  // An empty view without columns.
  View();
  // An empty view with the columns the field list describes, in order,
  // e.g. "id:I,name:S,pets[kind:S]"; nested views of subview fields get
  // their described columns. kInvalidArgument for an unbalanced ']'.
  static Result<View> fromDescription(std::string_view fields);

  // Copies are handles on the same rows.
  View(const View& other);
  View& operator=(const View& other);
  ~View();

  int rowCount() const;
  int fieldCount() const;
  // The column's field; column in 0..fieldCount()-1.
  Field field(int column) const;
  // The column whose name equals name ignoring case.
  std::optional<Field> findField(std::string_view name) const;
  // Adds a column (default values in every row) unless present; ok also
  // when present with this type, kTypeMismatch with another.
  Status addField(const Field& field);

  // The row at index; see Row for an index out of range.
  Row row(int index) const { return Row(rows_, index); }

  // Adds a copy of row at the end and returns its index. Fields the view
  // lacks become columns; fields the row lacks get default values.
  Result<int> append(const Row& row);
  // Inserts count copies of row before index (0..rowCount()).
  Status insert(int index, const Row& row, int count = 1);
  // Appends batch.rowCount() rows given column by column (column_batch.h).
  // Fields the view lacks become columns; columns the batch lacks get
  // default values. Nothing changes on error.
  Status appendColumns(const ColumnBatch& batch);
  // Removes count rows from index on.
  Status remove(int index, int count = 1);
  // Moves row from so that it ends up in front of the row that was at to
  // (rowCount() moves it to the end).
  Status move(int from, int to);

  // The first row from start on whose values equal the key's in every
  // field of the key, or -1.
  int find(const Row& key, int start = 0) const;
  // The first row that does not order before key (rowCount() when all do).
  int lowerBound(const Row& key) const;
  // The number of rows equal to key in the key's fields; *first (when
  // given) becomes the first row not ordering before key in those fields.
  int countEqual(const Row& key, int* first = nullptr) const;

  // Iteration over the rows: for (Row row : view) ...
  class Iterator {
   public:
    Row operator*() const { return Row(rows_, index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const Iterator& other) const {
      return index_ != other.index_ || rows_ != other.rows_;
    }

   private:
    friend class View;
    Iterator(c4_Sequence* rows, int index) : rows_(rows), index_(index) {}
    c4_Sequence* rows_;
    int index_;
  };
  Iterator begin() const { return Iterator(rows_, 0); }
  Iterator end() const { return Iterator(rows_, rowCount()); }

 private:
  friend struct internal::Access;
  // Takes a reference on rows, and on the table holding it.
  explicit View(c4_Sequence* rows);

  c4_Sequence* rows_;  // never null; this handle holds one reference
  // The outermost table holding rows (a storage's root table, or the view
  // a nested view belongs to), on which this handle also holds one
  // reference so that a view outlives the handles it was taken from; null
  // when rows is not nested.
  c4_Sequence* holder_;
};

}  // namespace dorvane

#endif  // DORVANE_VIEW_H_
