// View: rows of a table, searched and changed with position checks, on
// top of the engine's view handles.

#include "dorvane/view.h"

#include <memory>
#include <string>

#include "api/access.h"
#include "api/bulk_append.h"
#include "api/errors.h"
#include "api/view_ties.h"
#include "core/field_def.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/sequence.h"

namespace dorvane {

using internal::Access;

namespace {

// The returned table already holds one reference. The default constructor stores it without adding
// another, and the destructor gives it back.
c4_Sequence* newTable() {
  c4_Sequence* table = new c4_HandlerSeq();
  table->addRef();
  return table;
}

// Nothing but balanced brackets: the engine's parser closes what is left
// open, but a ']' without its '[' would silently end the description.
bool bracketsBalance(std::string_view fields) {
  // depth counts the brackets still open. For example, "a[b:S]" goes 0, 1, 0 and passes. "a]b["
  // fails at its first ']', and "a[b:S" ends at 1 and fails.
  int depth = 0;
  for (char c : fields) {
    if (c == '[') ++depth;
    if (c == ']' && --depth < 0) return false;
  }
  return depth == 0;
}

// Rows are inserted, removed and moved only in views taking every change.
bool takesRowChanges(internal::ViewTiesUses* ties) {
  // Views computed with Changes::kCellsOnly or Changes::kNone fail this test. insert, remove, move
  // and appendColumns then refuse them before any position check.
  return internal::changesOf(internal::ViewTies::of(ties)) ==
         internal::Changes::kAll;
}

Status refusesRowChanges() {
  return Status(StatusCode::kReadOnly, "the view's rows cannot change");
}

}  // namespace

View::View() : rows_(newTable()), ties_(nullptr) {}

View::View(c4_Sequence* rows, internal::ViewTiesUses* ties)
    : rows_(rows), ties_(ties) {
  // Each View holds one reference to its rows and one to its ties, and the destructor gives both
  // back.
  rows_->addRef();
  internal::retain(ties_);
}

Result<View> View::fromDescription(std::string_view fields) {
  // A '\0' is refused because the text reaches the parser through c_str(), which would end the
  // description at that byte.
  if (!bracketsBalance(fields) || fields.find('\0') != std::string_view::npos)
    return Status(StatusCode::kInvalidArgument,
                  "not a field list: '" + std::string(fields) + "'");
  const std::string text(fields);
  // The new sequence starts with no reference, so the constructor adds the one this View keeps.
  return View(new c4_HandlerSeq(c4_FieldDef::parseRoot(text.c_str())), nullptr);
}

View::View(const View& other) : rows_(other.rows_), ties_(other.ties_) {
  rows_->addRef();
  internal::retain(ties_);
}

View& View::operator=(const View& other) {
  // old keeps the current rows and ties alive through self-assignment. Without it, the release
  // below could drop the last reference to other's rows before addRef takes it again.
  View old(*this);  // released when this returns, after the new references
  rows_->release();
  internal::release(ties_);
  rows_ = other.rows_;
  ties_ = other.ties_;
  rows_->addRef();
  internal::retain(ties_);
  return *this;
}

View::~View() {
  rows_->release();
  internal::release(ties_);
}

int View::rowCount() const { return rows_->rowCount(); }

int View::fieldCount() const { return rows_->handlerCount(); }

Field View::field(int column) const {
  return Access::fieldOf(rows_->handlerAt(column)->property());
}

std::optional<Field> View::findField(std::string_view name) const {
  const int column =
      Access::handle(*this).findProperty(std::string(name).c_str());
  if (column < 0) return std::nullopt;
  return field(column);
}

Status View::addField(const Field& field) {
  // A field that is already a column is accepted only with the same type code. This holds even in
  // views that refuse all changes, so asking for an existing column never fails there.
  const int column = rows_->findColumn(Access::prop(field).propId());
  if (column >= 0) {
    const char code = rows_->handlerAt(column)->property().typeCode();
    return code == static_cast<char>(field.type())
               ? Status()
               : internal::typeMismatch(field, code);
  }
  // A new column is refused only when the ties take no changes at all. Views that pass on cell
  // writes may still gain one.
  if (internal::changesOf(internal::ViewTies::of(ties_)) ==
      internal::Changes::kNone)
    return internal::cannotAddColumn(field);
  return rows_->ensureColumn(Access::prop(field)) >= 0
             ? Status()
             : internal::cannotAddColumn(field);
}

Result<int> View::append(const Row& row) {
  // The new row's index is the row count before the insert, returned only if the insert succeeds.
  const int index = rowCount();
  Status status = insert(index, row, 1);
  if (!status.ok()) return status;
  return index;
}

Status View::insert(int index, const Row& row, int count) {
  if (!takesRowChanges(ties_)) return refusesRowChanges();
  const int rows = rowCount();
  // index may equal rows, which inserts after the last row.
  if (index < 0 || index > rows)
    return internal::outOfRange("position " + std::to_string(index), rows);
  if (count <= 0)
    return Status(StatusCode::kInvalidArgument,
                  "a count of " + std::to_string(count) + " rows");
  // The row is read from its own sequence through a cursor, so it must exist there.
  if (!row.exists())
    return internal::outOfRange(
        "the row to insert (" + std::to_string(row.index()) + ")",
        Access::rows(row)->rowCount());
  if (!Access::handle(*this).insertAt(
          index, c4_RowCursor(Access::rows(row), row.index()), count))
    return internal::refusal(*rows_, "the view cannot grow by " +
                                         std::to_string(count) +
                                         " rows (at most 2147483647 rows, 2 "
                                         "GiB per column)");
  return Status();
}

Status View::appendColumns(const ColumnBatch& batch) {
  if (!takesRowChanges(ties_)) return refusesRowChanges();
  return internal::appendColumns(*rows_, batch);
}

Status View::remove(int index, int count) {
  if (!takesRowChanges(ties_)) return refusesRowChanges();
  const int rows = rowCount();
  // The count is checked first so that rows - count below is the last valid start. For example, 5
  // rows and a count of 2 allow starts 0 to 3.
  if (count <= 0)
    return Status(StatusCode::kInvalidArgument,
                  "a count of " + std::to_string(count) + " rows");
  if (index < 0 || index > rows - count)
    return internal::outOfRange("rows " + std::to_string(index) + ".." +
                                    std::to_string(int64_t{index} + count - 1),
                                rows);
  Access::handle(*this).removeAt(index, count);
  return Status();
}

Status View::move(int from, int to) {
  if (!takesRowChanges(ties_)) return refusesRowChanges();
  const int rows = rowCount();
  // from must name an existing row, while to may equal rows, the position after the last one.
  if (from < 0 || from >= rows)
    return internal::outOfRange("row " + std::to_string(from), rows);
  if (to < 0 || to > rows)
    return internal::outOfRange("position " + std::to_string(to), rows);
  Access::handle(*this).moveRow(from, to);
  return Status();
}

int View::find(const Row& key, int start) const {
  // A negative start counts as 0. A missing key, or a start at or past the end, gives -1.
  if (start < 0) start = 0;
  if (!key.exists() || start >= rowCount()) return -1;
  return Access::handle(*this).find(
      c4_RowCursor(Access::rows(key), key.index()), start);
}

int View::lowerBound(const Row& key) const {
  // With no key row, the lower bound is row 0.
  if (!key.exists()) return 0;
  return Access::handle(*this).search(
      c4_RowCursor(Access::rows(key), key.index()));
}

int View::countEqual(const Row& key, int* first) const {
  if (!key.exists()) {
    // first, when given, is set as well, so the caller gets position 0 together with a count of 0.
    if (first != nullptr) *first = 0;
    return 0;
  }
  return Access::handle(*this).locate(
      c4_RowCursor(Access::rows(key), key.index()), first);
}

}  // namespace dorvane
