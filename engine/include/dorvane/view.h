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
// it was taken from; a computed view (below) keeps every view it reads
// alive, and their storages. A Row is a position in a view: valid while
// some View holds the view and the index is in range; it does not keep
// the rows alive. Texts and bytes come back as owned copies, except from
// getTextView, whose result is valid until the view changes or the same
// column is read again.
//
// Order and searching. find() scans. lowerBound() and countEqual() bisect
// and need the view sorted: by all its columns in column order for
// lowerBound, by the key's fields for countEqual. Rows order column by
// column; texts compare ignoring ASCII case, bytes bytewise, numbers by
// value.
//
// Computed views. sortedOn, filterMatch, groupBy, join and the other
// operations declared at the end of View return a new view computed from
// this one (and the views given), which stay unchanged:
//
//   const Field count("count", Type::kInt);
//   View byAge = people.sortedOn({age}).value();   // ascending age
//   NewRow adult;
//   adult.setInt(age, 18);
//   View adults = people.filterRange(adult, NewRow()).value();  // >= 18
//   View perAge = people.countBy({age}, count).value();
//   for (Row group : perAge)
//     std::printf("%d: %d\n", group.getInt(age), group.getInt(count));
//
// Live results follow later changes of their sources; snapshot results
// fix which source rows they show when made (see each operation). Cells
// of both kinds are read through from the sources, never copied (copy()
// excepted). Results of sorts, filters, groupings, set operations, joins
// and readOnly() refuse every change with kReadOnly; projections, slices,
// pairs and renames pass changes on to their sources as each operation
// says. Views nested in the rows of a view that refuses changes refuse
// them too. An operation that names a field checks it first: kNotFound
// when the view has no column for it, kTypeMismatch when the column holds
// another type.

#ifndef DORVANE_VIEW_H_
#define DORVANE_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dorvane/field.h"
#include "dorvane/status.h"

// The engine's table behind a view; opaque to programs using this API.
class c4_Sequence;

namespace dorvane {

class ColumnBatch;
class View;

namespace internal {
// What a view needs besides its rows (the tables that must outlive it, the
// changes it takes) is shared by a View, its copies and its rows; the
// API's sources define it. Its use count is here, so that copying a Row
// costs no call.
class ViewTiesUses {
 public:
  ViewTiesUses(const ViewTiesUses&) = delete;
  ViewTiesUses& operator=(const ViewTiesUses&) = delete;

 protected:
  ViewTiesUses() = default;
  ~ViewTiesUses() = default;

 private:
  friend void retain(ViewTiesUses* ties);
  friend void release(ViewTiesUses* ties);
  int uses_ = 0;
};
// Deletes ties, whose last use is gone.
void destroy(ViewTiesUses* ties);
// One more user of ties (which may be null), or one fewer.
inline void retain(ViewTiesUses* ties) {
  if (ties != nullptr) ++ties->uses_;
}
inline void release(ViewTiesUses* ties) {
  if (ties != nullptr && --ties->uses_ == 0) destroy(ties);
}
}  // namespace internal

// One row of a view: typed reads and writes of its cells.
class Row {
 public:
  Row(const Row& other)
      : rows_(other.rows_), ties_(other.ties_), index_(other.index_) {
    internal::retain(ties_);
  }
  Row& operator=(const Row& other);
  ~Row() { internal::release(ties_); }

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
  // belongs to the row (unless the view refuses changes: the result is
  // then an empty view).
  View getView(const Field& field) const;

  // kReadOnly, with nothing changed, in a view that refuses changes.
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
  Row(c4_Sequence* rows, internal::ViewTiesUses* ties, int index)
      : rows_(rows), ties_(ties), index_(index) {
    internal::retain(ties_);
  }

  c4_Sequence* rows_;
  internal::ViewTiesUses* ties_;  // this row holds one use; null: none needed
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
  Row row(int index) const { return Row(rows_, ties_, index); }

  // Changing rows: kReadOnly, with nothing changed, in a view that refuses
  // changes or takes only changes of cells (see the operations below).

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
    Row operator*() const { return Row(rows_, ties_, index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const Iterator& other) const {
      return index_ != other.index_ || rows_ != other.rows_;
    }

   private:
    friend class View;
    Iterator(c4_Sequence* rows, internal::ViewTiesUses* ties, int index)
        : rows_(rows), ties_(ties), index_(index) {}
    c4_Sequence* rows_;
    internal::ViewTiesUses* ties_;
    int index_;
  };
  Iterator begin() const { return Iterator(rows_, ties_, 0); }
  Iterator end() const { return Iterator(rows_, ties_, rowCount()); }

  // --- Views computed from this one ---
  //
  // A field list names columns of this view (the order matters where
  // stated); a field listed twice counts once. "Live": the result follows
  // later changes of this view's rows and cells. "Snapshot": the result
  // shows the source rows it found when made, by position, with their
  // current values; rows added to the sources later are not shown, and
  // after rows are removed or moved there it shows whatever rows then
  // hold those positions (defaults for positions beyond the end), so
  // make it again after such changes. "Refuses changes": every write,
  // insert or removal through the result (or a view nested in it) is
  // kReadOnly and changes nothing.
  //
  // A sort or filter of a sorted view, or of the result of slice, product,
  // remapWith, pair, concat, rename, readOnly or a snapshot operation, is
  // a snapshot itself: those results pass no changes on.

  // All rows, ascending on every column in column order, rows that compare
  // equal in their order here. Live; refuses changes.
  View sorted() const;
  // Ascending on keys (the first key deciding first), then on the other
  // columns in column order, then by position here; the columns listed in
  // descending (keys or others) compare in reverse. The result shows the
  // keys first, then the other columns. Live; refuses changes.
  Result<View> sortedOn(const std::vector<Field>& keys,
                        const std::vector<Field>& descending = {}) const;
  // The rows whose values equal the criteria row's in every field it has
  // (texts ignoring case); each must be a column of this view. Live, in
  // this view's order; refuses changes.
  Result<View> filterMatch(const Row& criteria) const;
  // The rows not below low in every field of low and not above high in
  // every field of high (a row without fields bounds nothing); the rows'
  // fields must be columns of this view and the rows must exist. Live, in
  // this view's order; refuses changes.
  Result<View> filterRange(const Row& low, const Row& high) const;
  // Only the listed columns, in list order. Live; cell writes, inserts and
  // removals pass on to this view.
  Result<View> project(const std::vector<Field>& fields) const;
  // All columns but the listed ones, in column order. Live; changes pass
  // on as for project.
  Result<View> projectExcept(const std::vector<Field>& fields) const;

  // Rows first, first + step, ... below limit (a negative limit: the row
  // count at each use); a negative step gives the same rows in reverse
  // order. kInvalidArgument for a negative first or a step of 0. Live;
  // cell writes pass on to the row here; with step 1 inserts and removals
  // do too, else they are refused.
  Result<View> slice(int first, int limit = -1, int step = 1) const;
  // Every row of this view beside every row of other: row r pairs row
  // r / n here with row r % n of other (n: other's row count). Columns:
  // this view's, then other's that this view lacks. Live; refuses
  // changes.
  View product(const View& other) const;
  // One row per row of map: the row here at the index held by map's first
  // column, which must be an int or long column (kInvalidArgument); an
  // index outside this view shows default values and takes no writes.
  // Live; cell writes pass on to the mapped row, inserts and removals are
  // refused.
  Result<View> remapWith(const View& map) const;
  // Row i here beside row i of other; past other's end, other's columns
  // show default values and take no writes. Columns as for product; a
  // column both have is this view's. Live; cell writes pass on to the view
  // owning the column, inserts and removals to both views (where both
  // have the rows).
  View pair(const View& other) const;
  // This view's rows, then other's, with this view's columns: a column
  // other lacks reads as its default in other's rows (and refuses writes
  // there); columns both have must hold the same type (kTypeMismatch).
  // Live; cell writes pass on to the view owning the row, inserts and
  // removals are refused.
  Result<View> concat(const View& other) const;
  // The same view with the column from shown as to, which must hold the
  // same type and must not name another column (kInvalidArgument). Live;
  // cell writes pass on, inserts and removals are refused.
  Result<View> rename(const Field& from, const Field& to) const;

  // One row per distinct combination of keys, ascending: the keys, then
  // the subview field (of type kView, not a key) holding the group's rows
  // with the other columns, ordered by them. Snapshot; refuses changes.
  Result<View> groupBy(const std::vector<Field>& keys,
                       const Field& subview) const;
  // As groupBy, with the field count (of type kInt or kLong, not a key)
  // holding the number of rows of each group. Snapshot; refuses changes.
  Result<View> countBy(const std::vector<Field>& keys,
                       const Field& count) const;
  // The distinct rows, ascending. Snapshot; refuses changes.
  View unique() const;
  // Set operations over distinct rows, ascending, with this view's
  // columns; other's rows take part through them (a column other lacks
  // counts as its default; columns both have must hold the same type,
  // kTypeMismatch). Snapshots; they refuse changes.
  // The distinct rows of both views.
  Result<View> unionWith(const View& other) const;
  // The distinct rows found in both (for views without repeated rows).
  Result<View> intersect(const View& other) const;
  // The distinct rows found in only one of them (likewise).
  Result<View> different(const View& other) const;
  // The distinct rows of this view that other lacks (likewise).
  Result<View> minus(const View& other) const;
  // One row per row of each row's nested view, the nested view's columns
  // (as the first row's nested view has them) in place of the subview
  // column; with outer, a row whose nested view is empty stays, those
  // columns at their defaults. Snapshot, in this view's order; refuses
  // changes.
  Result<View> joinProp(const Field& subview, bool outer = false) const;
  // Each row of this view beside each row of other with equal keys (which
  // both views must have, of the same types); with outer, a row without a
  // match stays, other's columns at their defaults. Columns: this view's,
  // then other's that this view lacks. Rows come ascending on the keys,
  // then on this view's other columns, then in this view's order; the
  // matches of one row in other's order on its columns. Snapshot; refuses
  // changes.
  Result<View> join(const std::vector<Field>& keys, const View& other,
                    bool outer = false) const;

  // --- Organised views ---
  //
  // The same rows, organised for lookups by key: find() with a key row
  // holding every key field goes straight to the row (or bisects) instead
  // of scanning. They take cell writes, inserts and removals, pass them on
  // to this view (and to the map) and keep their organisation; this view
  // must take those changes too. Changes made to this view or the map
  // directly, not through the result, are not seen by it: make it again.
  // A map may be a view of a storage, so that it is committed with the
  // data and reused when the view is made again over the same rows.
  // numKeys counts key fields from the first column on and must be from 1
  // to fieldCount() (kInvalidArgument).

  // The first numKeys columns form a unique key, found through a hash
  // table kept in map: a view without columns or one with int columns
  // "_H" and "_R" (kInvalidArgument otherwise). An insert whose key exists
  // replaces that row's values; writing a key cell to another row's key
  // removes that other row. Keys compare ignoring the case of texts but
  // hash by their bytes: look a text key up with the case it was stored
  // with. The table is built when the map does not already fit the rows.
  Result<View> hashed(const View& map, int numKeys = 1) const;
  // This view holds its rows in blocks: a view field "_B" (kInvalidArgument
  // when missing or of another type) whose rows are blocks of about a
  // thousand rows each, the last row holding the rows between them. The
  // result shows them as one flat view; inserts and removals move at most
  // a few blocks' rows, so long tables change cheaply. Rows stay where
  // they are inserted.
  Result<View> blocked() const;
  // This view, trusted to be ascending and unique in its first numKeys
  // columns, kept so: an insert ignores the position asked and goes to its
  // key's place (replacing the row holding that key), and writing a key
  // cell moves the row. Lookups bisect. An insert moves every row after
  // its place in this view, so a large ordered table should sit over a
  // blocked view (`blocked()` of a view with "_B", then `ordered()`),
  // where an insert moves the rows of one block only.
  Result<View> ordered(int numKeys = 1) const;
  // This view with an index on keys (columns of this view) kept in map,
  // whose first column is an int column listing row numbers in key order
  // (a map without columns gets one; kInvalidArgument for another first
  // column). An insert ignores the position asked and goes before the row
  // holding the next greater key; with unique, a row whose key is taken
  // replaces that row, and a key cell written to another row's key
  // removes that other row. Lookups bisect the map, whatever this view's
  // order. The map is rebuilt when it does not list every row.
  Result<View> indexed(const View& map, const std::vector<Field>& keys,
                       bool unique = false) const;

  // The same rows and columns, refusing changes. Live.
  View readOnly() const;
  // A new, independent view in memory holding copies of all rows (and of
  // their nested views). It takes every change.
  View copy() const;

 private:
  friend struct internal::Access;
  // Takes a reference on rows and one use of ties.
  View(c4_Sequence* rows, internal::ViewTiesUses* ties);

  c4_Sequence* rows_;  // never null; this handle holds one reference
  // The tables that must outlive this view (the outermost table holding
  // rows: a storage's root table, or the view a nested view belongs to;
  // for a computed view, those of every view it reads) and the changes it
  // takes; null for a free-standing view taking every change. This
  // handle holds one use.
  internal::ViewTiesUses* ties_;
};

}  // namespace dorvane

#endif  // DORVANE_VIEW_H_
