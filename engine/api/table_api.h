// The table API: Dorvane tables for C++ programs that do not want to know
// about handlers, sequences and byte buffers.
//
// A Table is a list of rows with typed columns (fields). It is created
// from a structure description or empty, grows columns as they are
// written, and is read and written a cell at a time through Row:
//
//   using namespace dorvane;
//   Table people = Table::fromDescription("name:S,age:I,pets[kind:S]");
//   const Field name("name", Type::kText);
//   const Field age("age", Type::kInt);
//
//   NewRow row;                        // a detached row
//   row.setText(name, "alice");
//   row.setInt(age, 42);
//   int r = people.append(row);        // 0
//   people.row(r).setInt(age, 43);
//
//   for (Row person : people)
//     std::printf("%s %d\n", person.getText(name).c_str(), person.getInt(age));
//
//   NewRow key;
//   key.setText(name, "ALICE");
//   int at = people.find(key);         // 0: texts compare ignoring case
//
// Types. Each field has one of the types below. Structure descriptions use
// their letters: "name:S,age:I,pets[kind:S]" has a text, an integer and a
// subview field whose rows have a text field (grammar in core/field_def.h;
// M is accepted and means B).
//
// Errors are return values: a getter gives the type's default (0, "" or an
// empty table) for a row that does not exist, a field the table lacks, or
// a column of another type; a setter returns false, changing nothing, for
// a row that does not exist or a column of another type. Writing a field
// the table lacks adds it as a new column (default values in earlier
// rows). Views computed from other views may ignore writes.
//
// Lifetimes. A Table holds its rows (copies of a Table share them); a Row
// is a position in a table and is valid while the table exists and the
// row index is in range. Text and bytes come back as owned copies.
//
// Sorted order. find() scans; lowerBound() and countEqual() bisect and
// need the table ordered by all its fields in column order (texts
// ignoring case) for lowerBound, and by the key's fields for countEqual.
//
// Below this API: Table::view() is the engine's c4_ViewHandle
// (core/view_handle.h), and Table(view) wraps any engine view, such as a
// view of a stored datafile or a sorted or filtered view.

#ifndef DORVANE_API_TABLE_API_H_
#define DORVANE_API_TABLE_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/prop.h"
#include "core/row_cursor.h"
#include "core/row_value.h"
#include "core/view_handle.h"

namespace dorvane {

enum class Type : char {
  kInt = 'I',     // 32-bit signed integer
  kLong = 'L',    // 64-bit signed integer
  kFloat = 'F',   // 32-bit IEEE float
  kDouble = 'D',  // 64-bit IEEE double
  kText = 'S',    // text without NUL characters
  kBytes = 'B',   // any bytes
  kView = 'V',    // a nested table (subview)
};

// A column: a name and a type. Names compare ignoring ASCII case. Cheap to
// copy; make fields once and use them for many cells.
class Field {
 public:
  Field(const char* name, Type type);
  explicit Field(const c4_Prop& prop) : prop_(prop) {}

  std::string name() const;
  Type type() const { return static_cast<Type>(prop_.typeCode()); }
  const c4_Prop& prop() const { return prop_; }

 private:
  c4_Prop prop_;
};

class Table;

// One row of a table: typed reads and writes of its cells.
class Row {
 public:
  explicit Row(const c4_RowCursor& cursor) : cursor_(cursor) {}

  int index() const { return cursor_.index; }
  const c4_RowCursor& cursor() const { return cursor_; }
  // The row lies within its table.
  bool exists() const;
  // The table has a column for the field.
  bool has(const Field& field) const;

  int32_t getInt(const Field& field) const;
  int64_t getLong(const Field& field) const;
  float getFloat(const Field& field) const;
  double getDouble(const Field& field) const;
  std::string getText(const Field& field) const;
  std::string getBytes(const Field& field) const;
  // The nested table; changes to it change this row's subview. A subview
  // field the table lacks becomes a column first, so that the nested
  // table belongs to the row.
  Table getView(const Field& field) const;

  bool setInt(const Field& field, int32_t value);
  bool setLong(const Field& field, int64_t value);
  bool setFloat(const Field& field, float value);
  bool setDouble(const Field& field, double value);
  // The text up to its first NUL character.
  bool setText(const Field& field, std::string_view text);
  bool setBytes(const Field& field, std::string_view bytes);
  bool setBytes(const Field& field, const void* data, size_t size);
  // Makes the subview a copy of the table's rows.
  bool setView(const Field& field, const Table& table);

 protected:
  c4_RowCursor cursor_;

 private:
  // Whether a cell of the field can be read or written as type: the row
  // exists, and the column (or, when missing, the field) has that type.
  bool fits(const Field& field, Type type) const;
  // Runs write on the field's cell when it fits type.
  template <typename Write>
  bool store(const Field& field, Type type, Write write);
  c4_CellRef cell(const Field& field) const {
    return c4_CellRef(cursor_, field.prop());
  }
};

// A detached row: built up cell by cell, then appended or inserted into
// tables, or used as a search key. It has the fields written into it.
class NewRow : public Row {
 public:
  NewRow();
  // A copy of a table's row.
  explicit NewRow(const Row& row);
  NewRow(const NewRow& other);
  NewRow& operator=(const NewRow& other);

 private:
  c4_RowValue value_;
};

class Table {
 public:
  // An empty table without columns.
  Table() = default;
  // The table for an engine view.
  explicit Table(const c4_ViewHandle& view) : view_(view) {}
  // An empty table with the columns the description lists, in order;
  // nested tables of its subview fields get their described columns.
  static Table fromDescription(const char* description);

  const c4_ViewHandle& view() const { return view_; }

  int rowCount() const { return view_.rowCount(); }
  int fieldCount() const { return view_.propertyCount(); }
  Field field(int column) const { return Field(view_.nthProperty(column)); }
  // The column whose name equals name ignoring case.
  std::optional<Field> findField(const char* name) const;
  // Adds a column (default values in every row) unless present; false
  // when the table cannot take columns.
  bool addField(const Field& field);

  // Row index; see Row for what happens when it does not exist.
  Row row(int index) const { return Row(view_.row(index)); }

  // Adds the row at the end and returns its index. Fields the table lacks
  // become columns; fields the row lacks get default values.
  int append(const Row& row);
  // Inserts count copies of row before index (0..rowCount()). False when
  // index is out of range or count is not positive.
  bool insert(int index, const Row& row, int count = 1);
  // Removes count rows from index on. False when they do not all exist.
  bool remove(int index, int count = 1);
  // Moves row from so that it ends up in front of the row that was at to
  // (rowCount() moves it to the end).
  bool move(int from, int to);

  // The first row from start on whose values equal the key's for every
  // field of the key, or -1.
  int find(const Row& key, int start = 0) const;
  // The first row not ordering before key (rowCount() when none).
  int lowerBound(const Row& key) const;
  // The number of rows equal to key in the key's fields; *first (when
  // given) becomes lowerBound over those fields.
  int countEqual(const Row& key, int* first = nullptr) const;

  // Iteration over the rows: for (Row row : table) ...
  class Iterator {
   public:
    Iterator(c4_Sequence* seq, int index) : seq_(seq), index_(index) {}
    Row operator*() const { return Row(c4_RowCursor(seq_, index_)); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const Iterator& other) const {
      return index_ != other.index_ || seq_ != other.seq_;
    }

   private:
    c4_Sequence* seq_;
    int index_;
  };
  Iterator begin() const { return Iterator(view_.sequence(), 0); }
  Iterator end() const { return Iterator(view_.sequence(), rowCount()); }

 private:
  c4_ViewHandle view_;
};

}  // namespace dorvane

#endif  // DORVANE_API_TABLE_API_H_
