// View: rows of a table, searched and changed with position checks, on
// top of the engine's view handles.

#include "dorvane/view.h"

#include <memory>
#include <string>

#include "api/access.h"
#include "api/bulk_append.h"
#include "api/errors.h"
#include "core/field_def.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/sequence.h"

namespace dorvane {

using internal::Access;

namespace {

c4_Sequence* newTable() {
  c4_Sequence* table = new c4_HandlerSeq();
  table->addRef();
  return table;
}

// Nothing but balanced brackets: the engine's parser closes what is left
// open, but a ']' without its '[' would silently end the description.
bool bracketsBalance(std::string_view fields) {
  int depth = 0;
  for (char c : fields) {
    if (c == '[') ++depth;
    if (c == ']' && --depth < 0) return false;
  }
  return depth == 0;
}

// The outermost table above rows in the chain of tables holding subviews,
// or null when rows is held by none.
c4_Sequence* holderOf(c4_Sequence* rows) {
  c4_HandlerSeq* table = dynamic_cast<c4_HandlerSeq*>(rows);
  if (table == nullptr) return nullptr;
  c4_HandlerSeq* top = table;
  while (top->parent() != nullptr && top->parent() != top) top = top->parent();
  return top == table ? nullptr : top;
}

void addRef(c4_Sequence* seq) {
  if (seq != nullptr) seq->addRef();
}

void release(c4_Sequence* seq) {
  if (seq != nullptr) seq->release();
}

}  // namespace

View::View() : rows_(newTable()), holder_(nullptr) {}

View::View(c4_Sequence* rows) : rows_(rows), holder_(holderOf(rows)) {
  rows_->addRef();
  addRef(holder_);
}

Result<View> View::fromDescription(std::string_view fields) {
  if (!bracketsBalance(fields) || fields.find('\0') != std::string_view::npos)
    return Status(StatusCode::kInvalidArgument,
                  "not a field list: '" + std::string(fields) + "'");
  const std::string text(fields);
  return View(new c4_HandlerSeq(c4_FieldDef::parseRoot(text.c_str())));
}

View::View(const View& other) : rows_(other.rows_), holder_(other.holder_) {
  rows_->addRef();
  addRef(holder_);
}

View& View::operator=(const View& other) {
  View old(*this);  // released when this returns, after the new references
  rows_->release();
  release(holder_);
  rows_ = other.rows_;
  holder_ = other.holder_;
  rows_->addRef();
  addRef(holder_);
  return *this;
}

View::~View() {
  rows_->release();
  release(holder_);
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
  const int column = rows_->findColumn(Access::prop(field).propId());
  if (column >= 0) {
    const char code = rows_->handlerAt(column)->property().typeCode();
    return code == static_cast<char>(field.type())
               ? Status()
               : internal::typeMismatch(field, code);
  }
  return rows_->ensureColumn(Access::prop(field)) >= 0
             ? Status()
             : internal::cannotAddColumn(field);
}

Result<int> View::append(const Row& row) {
  const int index = rowCount();
  Status status = insert(index, row, 1);
  if (!status.ok()) return status;
  return index;
}

Status View::insert(int index, const Row& row, int count) {
  const int rows = rowCount();
  if (index < 0 || index > rows)
    return internal::outOfRange("position " + std::to_string(index), rows);
  if (count <= 0)
    return Status(StatusCode::kInvalidArgument,
                  "a count of " + std::to_string(count) + " rows");
  if (!row.exists())
    return internal::outOfRange(
        "the row to insert (" + std::to_string(row.index()) + ")",
        Access::rows(row)->rowCount());
  if (!Access::handle(*this).insertAt(
          index, c4_RowCursor(Access::rows(row), row.index()), count))
    return Status(StatusCode::kTooLarge,
                  "the view cannot grow by " + std::to_string(count) +
                      " rows (at most 2147483647 rows, 2 GiB per column)");
  return Status();
}

Status View::appendColumns(const ColumnBatch& batch) {
  return internal::appendColumns(*rows_, batch);
}

Status View::remove(int index, int count) {
  const int rows = rowCount();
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
  const int rows = rowCount();
  if (from < 0 || from >= rows)
    return internal::outOfRange("row " + std::to_string(from), rows);
  if (to < 0 || to > rows)
    return internal::outOfRange("position " + std::to_string(to), rows);
  Access::handle(*this).moveRow(from, to);
  return Status();
}

int View::find(const Row& key, int start) const {
  if (start < 0) start = 0;
  if (!key.exists() || start >= rowCount()) return -1;
  return Access::handle(*this).find(
      c4_RowCursor(Access::rows(key), key.index()), start);
}

int View::lowerBound(const Row& key) const {
  if (!key.exists()) return 0;
  return Access::handle(*this).search(
      c4_RowCursor(Access::rows(key), key.index()));
}

int View::countEqual(const Row& key, int* first) const {
  if (!key.exists()) {
    if (first != nullptr) *first = 0;
    return 0;
  }
  return Access::handle(*this).locate(
      c4_RowCursor(Access::rows(key), key.index()), first);
}

}  // namespace dorvane
