// c4_ViewHandle: a view, i.e. a counted handle on a c4_Sequence. Copies
// share the sequence; the last handle (or other holder) to let go of it
// deletes it. A view always has a sequence: where none is given, a new
// free-standing table (c4_HandlerSeq) is made.
//
// This is the engine's interface for rows and cells: row and cell access,
// appending, inserting, removing and moving rows, moving rows between
// tables, layout compatibility, and searching. Views computed from other
// views (sorts, filters, projections, ...) are built on top of it.
//
// Rows are addressed by index and are not validated unless stated: callers
// keep indexes within 0..rowCount() (inserting at rowCount() appends).
//
// A row is passed as a c4_RowCursor: a row of any view, or a c4_RowValue
// (a detached row, row_value.h), which converts to one. Cells are reached
// through c4_CellRef (cell_ref.h):
//
//   c4_ViewHandle people;                       // empty, no columns
//   c4_StringProp name("name");
//   c4_IntProp age("age");
//   c4_RowValue row;
//   row.cell(name).setText("alice");
//   row.cell(age).setInt(42);
//   int r = people.append(row);                 // adds both columns
//   people.cell(r, age).setInt(43);
//
// Searching. find() is a linear scan comparing only the key's properties;
// search() and locate() bisect and need the view sorted in the engine's
// row order (sequence.h): compareRow over the columns in order, texts
// ignoring ASCII case.

#ifndef DORVANE_CORE_VIEW_HANDLE_H_
#define DORVANE_CORE_VIEW_HANDLE_H_

#include <utility>

#include "core/byte_buf.h"
#include "core/cell_ref.h"
#include "core/row_cursor.h"

class c4_Prop;
class c4_Sequence;

class c4_ViewHandle {
 public:
  // A view on seq; on a new free-standing table when seq is null.
  explicit c4_ViewHandle(c4_Sequence* seq = nullptr);
  // A new free-standing table with the one column prop and no rows.
  explicit c4_ViewHandle(const c4_Prop& prop);
  c4_ViewHandle(const c4_ViewHandle& other);
  c4_ViewHandle& operator=(const c4_ViewHandle& other);
  ~c4_ViewHandle();

  c4_Sequence* sequence() const { return seq_; }

  // --- Rows and columns ---

  int rowCount() const;
  // Grows with default rows at the end or removes rows from the end.
  // False, with nothing changed, when the view cannot grow that far: the
  // row count would pass INT_MAX or a column its limit (2 GiB).
  bool setRowCount(int count);
  c4_RowCursor row(int index) const { return c4_RowCursor(seq_, index); }
  // The cell refers to prop (cell_ref.h); a temporary prop is copied.
  c4_CellRef cell(int index, const c4_Prop& prop) const {
    return c4_CellRef(row(index), prop);
  }
  c4_CellRef cell(int index, c4_Prop&& prop) const {
    return c4_CellRef(row(index), std::move(prop));
  }

  int propertyCount() const;
  const c4_Prop& nthProperty(int column) const;
  // The first column whose property name equals name ignoring ASCII case,
  // or -1.
  int findProperty(const char* name) const;
  // The property's column, added when missing; -1 when the view cannot
  // add columns.
  int addProperty(const c4_Prop& prop);
  // A new, empty, free-standing view with this view's properties in the
  // same order.
  c4_ViewHandle clone() const;
  // A clone with prop added (when missing).
  c4_ViewHandle withProperty(const c4_Prop& prop) const;

  // The cell of column's property in row. False when column is out of
  // range.
  bool readCellAt(int index, int column, c4_ByteBuf& buffer) const;
  // False when column is out of range or the value does not fit.
  bool writeCellAt(int index, int column, const c4_ByteBuf& bytes);

  // --- Changing rows ---
  //
  // Changes that make a view or a value larger can fail on the engine's
  // limits: a view holds at most INT_MAX rows and a column at most
  // c4_ColumnData::kMaxSize bytes (just under 2 GiB). Such a change is
  // refused whole, before any row or value changes, and reported by the
  // result.

  // Replaces row index by the values of row; grows the view first with
  // default rows when index >= rowCount(). A negative index does nothing.
  // False, with nothing changed, when the view cannot grow or the values
  // do not fit.
  bool setAtGrow(int index, const c4_RowCursor& row);
  // Adds row at the end and returns its index; -1 when it cannot.
  int append(const c4_RowCursor& row);
  // Inserts count copies of row before index (properties row has that this
  // view lacks become columns). False when the rows do not fit.
  bool insertAt(int index, const c4_RowCursor& row, int count = 1);
  void removeAt(int index, int count = 1);
  // Moves row from so that it ends up in front of the row that was at to.
  void moveRow(int from, int to);
  // Inserts copies of all rows of view before pos (view may be this one).
  // False, with nothing changed, when the rows do not fit.
  bool insertViewAt(int pos, const c4_ViewHandle& view);

  // Moves count rows from this view (a negative count: up to the end) to
  // dest before pos (a negative pos: at the end). Subviews move with their
  // rows without being copied. Both views must be tables of the same
  // column layout (see isCompatibleWith); false, with nothing changed,
  // when either is not a table, their columns differ in number, property
  // or type, or a range lies outside its view. Moving rows within one
  // view to a place inside the moved range changes nothing.
  bool relocateRows(int from, int count, c4_ViewHandle& dest, int pos);
  // True when both views are tables of the same storage with the same
  // described layout and no undescribed columns.
  bool isCompatibleWith(const c4_ViewHandle& other) const;

  // --- Searching ---

  // The row's index in this view, or -1 when it is not shown here.
  int indexOf(const c4_RowCursor& row) const;
  // Lets the sequence narrow [start, start + count) to the rows that can
  // match key: 0 (start and count possibly narrowed), or -1 when no row
  // can match.
  int narrowSearch(const c4_RowCursor& key, int& start, int& count) const;
  // The first row from start on whose values equal the key's for every
  // property of the key (a property this view lacks counts as its
  // default), or -1. Texts compare ignoring case.
  int find(const c4_RowCursor& key, int start = 0) const;
  // Bisection: the first row that does not order before key (rowCount()
  // when all do), comparing over this view's properties.
  int search(const c4_RowCursor& key) const;
  // Bisection over the key's properties: the number of rows equal to key,
  // and in *position (when given) the first row not ordering before it.
  int locate(const c4_RowCursor& key, int* position = nullptr) const;
  // View ordering: row by row; when the rows run out, the shorter view
  // orders first. -1, 0 or 1.
  int compare(const c4_ViewHandle& other) const;

  // A clone holding copies of all rows: an independent deep copy.
  c4_ViewHandle copy() const;

  // --- Views computed from this one ---
  //
  // Each returns a new view whose rows or columns are computed from this
  // view (and others given), leaving them unchanged. A property list is
  // passed as a view whose properties are the list (its rows are
  // ignored). Properties are matched by id; listed properties this view
  // lacks are skipped. No operation fails: arguments that name nothing
  // give the degenerate result described. Every result holds references
  // on the views it reads, so it stays valid when their handles are
  // dropped.
  //
  // Live results follow later changes of their sources; snapshot results
  // (groupBy, countBy, the set operations, join, joinProp) fix which
  // source rows they show when created, while their cells are read
  // through. Writing through a result: sorts and filters ignore writes;
  // projections, slices, pairs, concats, renames and remaps pass them on
  // as far as the mapping allows; the others refuse them. A refused or
  // ignored write changes nothing.
  //
  // These live in the views layer (engine/views/), which defines them.

  // All rows in ascending order on all properties, ties by row index.
  c4_ViewHandle sorted() const;
  // Ascending on the listed properties, then the others, ties by row
  // index. The result shows the listed properties first.
  c4_ViewHandle sortedOn(const c4_ViewHandle& keys) const;
  // As sortedOn, with the properties listed in down in descending order.
  c4_ViewHandle sortedOnDescending(const c4_ViewHandle& keys,
                                   const c4_ViewHandle& down) const;
  // The rows equal to criteria in every property of criteria.
  c4_ViewHandle filterMatch(const c4_RowCursor& criteria) const;
  // The rows not below low in low's properties and not above high in
  // high's properties; a property this view lacks counts as its default.
  c4_ViewHandle filterRange(const c4_RowCursor& low,
                            const c4_RowCursor& high) const;
  // Only the listed properties, in list order.
  c4_ViewHandle project(const c4_ViewHandle& props) const;
  // All properties but the listed ones, in this view's order.
  c4_ViewHandle projectExcept(const c4_ViewHandle& props) const;

  // Rows first, first + step, ... below limit (negative: the current row
  // count); a negative step gives the same rows in reverse order, a step
  // of 0 no rows.
  c4_ViewHandle slice(int first, int limit = -1, int step = 1) const;
  // Every row of this view beside every row of other.
  c4_ViewHandle product(const c4_ViewHandle& other) const;
  // One row per row of map: the row at the index map's first (integer)
  // property holds.
  c4_ViewHandle remapWith(const c4_ViewHandle& map) const;
  // Row i of this view beside row i of other.
  c4_ViewHandle pair(const c4_ViewHandle& other) const;
  // This view's rows, then other's, through this view's properties.
  c4_ViewHandle concat(const c4_ViewHandle& other) const;
  // The same, with oldProp shown as newProp.
  c4_ViewHandle rename(const c4_Prop& oldProp, const c4_Prop& newProp) const;
  // One row per distinct key combination, ascending: the keys, then a
  // subview (a subview property) holding the group's other columns, or the
  // group's row count (an integer property).
  c4_ViewHandle groupBy(const c4_ViewHandle& keys, const c4_Prop& result) const;
  c4_ViewHandle countBy(const c4_ViewHandle& keys, const c4_Prop& count) const;
  // Distinct rows, ascending.
  c4_ViewHandle unique() const;
  // Set operations over distinct rows, ascending.
  c4_ViewHandle unionWith(const c4_ViewHandle& other) const;
  c4_ViewHandle intersect(const c4_ViewHandle& other) const;
  c4_ViewHandle different(const c4_ViewHandle& other) const;
  c4_ViewHandle minus(const c4_ViewHandle& other) const;
  // One row per row of each row's subview, its columns in place of the
  // subview property; with outer, rows with an empty subview stay.
  c4_ViewHandle joinProp(const c4_Prop& subview, bool outer = false) const;
  // Rows of this view beside the rows of other with equal keys; with
  // outer, rows without a match stay (other's columns at defaults).
  c4_ViewHandle join(const c4_ViewHandle& keys, const c4_ViewHandle& other,
                     bool outer = false) const;
  // The same rows, refusing every change.
  c4_ViewHandle readOnly() const;
  // The same rows, the first numKeys properties forming a unique key that
  // find() reaches through a hash table kept in map (which may be stored,
  // and reused when given again); changes through it keep both current.
  c4_ViewHandle hashed(const c4_ViewHandle& map, int numKeys = 1) const;

  // Organised views: they take writes, inserts and removals and keep
  // their organisation for the changes made through them.
  // One flat view of the rows this view holds in blocks: subviews "_B",
  // one per row, the last holding the rows between the blocks.
  c4_ViewHandle blocked() const;
  // This view, kept unique and ascending in its first numKeys properties;
  // lookups and inserts bisect.
  c4_ViewHandle ordered(int numKeys = 1) const;
  // This view with map's first (integer) property listing its row numbers
  // in the order of props; lookups bisect the map. With unique, a row
  // whose key is taken replaces that row.
  c4_ViewHandle indexed(const c4_ViewHandle& map, const c4_ViewHandle& props,
                        bool unique = false) const;

 private:
  c4_Sequence* seq_;  // never null; this handle holds one reference
};

#endif  // DORVANE_CORE_VIEW_HANDLE_H_
