// Row and NewRow: typed cell access with row and type checks, on top of
// the engine's cell references.

#include <cstring>
#include <string>

#include "api/access.h"
#include "api/errors.h"
#include "api/view_ties.h"
#include "core/byte_buf.h"
#include "core/cell_ref.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/sequence.h"
#include "dorvane/view.h"

namespace dorvane {

using internal::Access;

namespace {

// The type letter of the field's column in rows, or 0 when it has none.
char columnType(c4_Sequence* rows, const Field& field) {
  const int column = rows->findColumn(Access::prop(field).propId());
  return column < 0 ? 0 : rows->handlerAt(column)->property().typeCode();
}

c4_CellRef cellOf(c4_Sequence* rows, int index, const Field& field) {
  return c4_CellRef(c4_RowCursor(rows, index), Access::prop(field));
}

// What a cell setter's answer means: false is a value or a growth the
// column cannot hold, or a write a computed view does not pass on; the
// cell is then unchanged.
Status stored(c4_Sequence* rows, bool done) {
  if (done) return Status();
  return internal::refusal(
      *rows, "the column cannot hold it (at most 2 GiB per column)");
}

bool refusesChanges(internal::ViewTiesUses* ties) {
  return internal::changesOf(internal::ViewTies::of(ties)) ==
         internal::Changes::kNone;
}

}  // namespace

// --- Row: copies ---

Row& Row::operator=(const Row& other) {
  internal::retain(other.ties_);
  internal::release(ties_);
  rows_ = other.rows_;
  ties_ = other.ties_;
  index_ = other.index_;
  return *this;
}

// --- Row: reading ---

bool Row::exists() const { return index_ >= 0 && index_ < rows_->rowCount(); }

bool Row::has(const Field& field) const {
  return columnType(rows_, field) != 0;
}

Status Row::check(const Field& field) const {
  if (!exists())
    return internal::outOfRange("row " + std::to_string(index_),
                                rows_->rowCount());
  const char code = columnType(rows_, field);
  if (code == 0) return internal::noColumn(field);
  if (code != static_cast<char>(field.type()))
    return internal::typeMismatch(field, code);
  return Status();
}

// A cell is read when the row exists and the column holds the field's
// type; check() says why not otherwise.
bool Row::readable(const Field& field) const {
  return exists() &&
         columnType(rows_, field) == static_cast<char>(field.type());
}

int32_t Row::getInt(const Field& field) const {
  return readable(field) ? cellOf(rows_, index_, field).asInt() : 0;
}

int64_t Row::getLong(const Field& field) const {
  return readable(field) ? cellOf(rows_, index_, field).asLong() : 0;
}

float Row::getFloat(const Field& field) const {
  return readable(field)
             ? static_cast<float>(cellOf(rows_, index_, field).asFloat())
             : 0.0f;
}

double Row::getDouble(const Field& field) const {
  return readable(field) ? cellOf(rows_, index_, field).asDouble() : 0.0;
}

std::string_view Row::getTextView(const Field& field) const {
  return readable(field) ? cellOf(rows_, index_, field).asText() : "";
}

std::string Row::getText(const Field& field) const {
  return std::string(getTextView(field));
}

std::string Row::getBytes(const Field& field) const {
  c4_ByteBuf value;
  if (!readable(field) || !cellOf(rows_, index_, field).read(value))
    return std::string();
  return std::string(reinterpret_cast<const char*>(value.data()),
                     static_cast<size_t>(value.size()));
}

View Row::getView(const Field& field) const {
  if (!exists() || field.type() != Type::kView) return View();
  const char code = columnType(rows_, field);
  if (code != 0 && code != 'V') return View();
  // The nested view must belong to the row, so the column is made now.
  if (code == 0 &&
      (refusesChanges(ties_) || rows_->ensureColumn(Access::prop(field)) < 0))
    return View();
  return Access::view(cellOf(rows_, index_, field).asView(),
                      internal::ViewTies::of(ties_));
}

// --- Row: writing ---

// Runs write on the field's cell once the field has type, the row exists
// and the column holds the field's type, or has been added for it.
template <typename Write>
Status Row::store(const Field& field, Type type, Write write) {
  if (field.type() != type)
    return Status(StatusCode::kTypeMismatch,
                  "field '" + field.name() + "' is " + typeName(field.type()) +
                      ", written as " + typeName(type));
  if (refusesChanges(ties_))
    return Status(StatusCode::kReadOnly, "the view's cells cannot change");
  if (!exists())
    return internal::outOfRange("row " + std::to_string(index_),
                                rows_->rowCount());
  const char code = columnType(rows_, field);
  if (code != 0 && code != static_cast<char>(type))
    return internal::typeMismatch(field, code);
  if (code == 0 && rows_->ensureColumn(Access::prop(field)) < 0)
    return internal::cannotAddColumn(field);
  c4_CellRef cell = cellOf(rows_, index_, field);
  return write(cell);
}

Status Row::setInt(const Field& field, int32_t value) {
  return store(field, Type::kInt, [this, value](c4_CellRef& cell) {
    return stored(rows_, cell.setInt(value));
  });
}

Status Row::setLong(const Field& field, int64_t value) {
  return store(field, Type::kLong, [this, value](c4_CellRef& cell) {
    return stored(rows_, cell.setLong(value));
  });
}

Status Row::setFloat(const Field& field, float value) {
  return store(field, Type::kFloat, [this, value](c4_CellRef& cell) {
    return stored(rows_, cell.setFloat(value));
  });
}

Status Row::setDouble(const Field& field, double value) {
  return store(field, Type::kDouble, [this, value](c4_CellRef& cell) {
    return stored(rows_, cell.setDouble(value));
  });
}

Status Row::setText(const Field& field, std::string_view text) {
  // The characters up to the first NUL, terminated.
  const std::string terminated(text.substr(0, text.find('\0')));
  return store(field, Type::kText, [this, &terminated](c4_CellRef& cell) {
    return stored(rows_, cell.setText(terminated.c_str()));
  });
}

Status Row::setBytes(const Field& field, std::string_view bytes) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX))
    return Status(StatusCode::kTooLarge, "a value of 2 GiB or more");
  const c4_ByteBuf value(bytes.data(), static_cast<int>(bytes.size()));
  return store(field, Type::kBytes, [this, &value](c4_CellRef& cell) {
    return stored(rows_, cell.setBytes(value));
  });
}

Status Row::setView(const Field& field, const View& view) {
  return store(field, Type::kView, [&view](c4_CellRef& cell) {
    if (cell.setView(Access::handle(view))) return Status();
    return Status(StatusCode::kReadOnly, "the cell cannot take a view");
  });
}

// --- NewRow: a one-row table of its own ---

namespace {

c4_Sequence* newPrivateRow() {
  c4_HandlerSeq* table = new c4_HandlerSeq();
  table->addRef();
  table->setRowCount(1);
  return table;
}

}  // namespace

NewRow::NewRow() : Row(newPrivateRow(), nullptr, 0) {}

NewRow::NewRow(const Row& row) : Row(newPrivateRow(), nullptr, 0) {
  if (row.exists())
    rows_->setRowFrom(0, c4_RowCursor(Access::rows(row), row.index()));
}

NewRow::NewRow(const NewRow& other) : NewRow(static_cast<const Row&>(other)) {}

NewRow& NewRow::operator=(const NewRow& other) {
  if (&other != this)
    rows_->setRowFrom(0, c4_RowCursor(Access::rows(other), 0));
  return *this;
}

NewRow::~NewRow() { rows_->release(); }

}  // namespace dorvane
