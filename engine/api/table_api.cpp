// The table API: typed cell access with type and row checks, on top of
// view handles, row values and cell references.

#include "api/table_api.h"

#include <cstring>
#include <memory>

#include "core/byte_buf.h"
#include "core/field_def.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/sequence.h"

namespace dorvane {

// Field

Field::Field(const char* name, Type type)
    : prop_(static_cast<char>(type), name == nullptr ? "" : name) {}

// Builds the string from the name's pointer and its explicit length, so it does not depend on a
// terminator.
std::string Field::name() const {
  const c4_Str text = prop_.propName();
  return std::string(text.text(), static_cast<size_t>(text.length()));
}

// Row

bool Row::exists() const {
  // A default cursor has no sequence and never exists; otherwise the index must fall within
  // 0..rowCount()-1, so in a one-row table index 1 or -1 gives false.
  return cursor_.sequence != nullptr && cursor_.index >= 0 &&
         cursor_.index < cursor_.sequence->rowCount();
}

bool Row::has(const Field& field) const {
  return cursor_.sequence != nullptr &&
         cursor_.sequence->findColumn(field.prop().propId()) >= 0;
}

// The existing column's type code takes precedence over the field's declared type: Field("name",
// Type::kInt) on a text column fails. Only when the table lacks the column does the field's own
// type decide, which lets a write of a new field of that type go ahead.
bool Row::fits(const Field& field, Type type) const {
  if (!exists()) return false;
  c4_Sequence* seq = cursor_.sequence;
  const int column = seq->findColumn(field.prop().propId());
  const char code = column >= 0 ? seq->handlerAt(column)->property().typeCode()
                                : field.prop().typeCode();
  return code == static_cast<char>(type);
}

int32_t Row::getInt(const Field& field) const {
  return fits(field, Type::kInt) ? cell(field).asInt() : 0;
}

int64_t Row::getLong(const Field& field) const {
  return fits(field, Type::kLong) ? cell(field).asLong() : 0;
}

float Row::getFloat(const Field& field) const {
  // The cast narrows the cell reference's result to float.
  return fits(field, Type::kFloat) ? static_cast<float>(cell(field).asFloat())
                                   : 0.0f;
}

double Row::getDouble(const Field& field) const {
  return fits(field, Type::kDouble) ? cell(field).asDouble() : 0.0;
}

std::string Row::getText(const Field& field) const {
  return fits(field, Type::kText) ? std::string(cell(field).asText())
                                  : std::string();
}

std::string Row::getBytes(const Field& field) const {
  c4_ByteBuf value;
  // A type mismatch and a failed read both give an empty string. The copy passes an explicit
  // length, so embedded NUL bytes such as "\0\1\2\3" survive.
  if (!fits(field, Type::kBytes) || !cell(field).read(value)) return "";
  return std::string(reinterpret_cast<const char*>(value.data()),
                     static_cast<size_t>(value.size()));
}

Table Row::getView(const Field& field) const {
  if (!fits(field, Type::kView)) return Table();
  // The nested table must belong to the row, so the column is made now.
  cursor_.sequence->ensureColumn(field.prop());
  return Table(cell(field).asView());
}

template <typename Write>
bool Row::store(const Field& field, Type type, Write write) {
  if (!fits(field, type)) return false;
  c4_CellRef target = cell(field);
  write(target);
  return true;
}

bool Row::setInt(const Field& field, int32_t value) {
  return store(field, Type::kInt, [value](c4_CellRef& c) { c.setInt(value); });
}

bool Row::setLong(const Field& field, int64_t value) {
  return store(field, Type::kLong,
               [value](c4_CellRef& c) { c.setLong(value); });
}

bool Row::setFloat(const Field& field, float value) {
  return store(field, Type::kFloat,
               [value](c4_CellRef& c) { c.setFloat(value); });
}

bool Row::setDouble(const Field& field, double value) {
  return store(field, Type::kDouble,
               [value](c4_CellRef& c) { c.setDouble(value); });
}

bool Row::setText(const Field& field, std::string_view text) {
  // The characters up to the first NUL, terminated.
  const std::string terminated(text.substr(0, text.find('\0')));
  // Capturing terminated by reference works because store calls write before returning. For
  // example, "Bea\0ignored" is stored as "Bea".
  return store(field, Type::kText,
               [&terminated](c4_CellRef& c) { c.setText(terminated.c_str()); });
}

bool Row::setBytes(const Field& field, std::string_view bytes) {
  return setBytes(field, bytes.data(), bytes.size());
}

bool Row::setBytes(const Field& field, const void* data, size_t size) {
  // c4_ByteBuf takes an int size, so larger sizes are refused before the narrowing cast.
  if (size > static_cast<size_t>(INT32_MAX)) return false;
  const c4_ByteBuf bytes(data, static_cast<int>(size));
  return store(field, Type::kBytes,
               [&bytes](c4_CellRef& c) { c.setBytes(bytes); });
}

bool Row::setView(const Field& field, const Table& table) {
  // Unlike store, the result here also depends on the cell's own setView result.
  return fits(field, Type::kView) && cell(field).setView(table.view());
}

// NewRow

NewRow::NewRow() : Row(c4_RowCursor()) { cursor_ = value_.cursor(); }

// The base is built with an empty cursor because value_ does not exist yet. cursor_ is then
// pointed at this object's own value_, so writes never reach the source row.
NewRow::NewRow(const Row& row) : Row(c4_RowCursor()), value_(row.cursor()) {
  cursor_ = value_.cursor();
}

// The copy also points cursor_ at its own value_, not at other's.
NewRow::NewRow(const NewRow& other)
    : Row(c4_RowCursor()), value_(other.value_) {
  cursor_ = value_.cursor();
}

NewRow& NewRow::operator=(const NewRow& other) {
  // cursor_ keeps the cursor taken from this object's value_ at construction; only the contents
  // are copied.
  value_ = other.value_;
  return *this;
}

// Table

Table Table::fromDescription(const char* description) {
  // A null description is treated as empty, which gives a table with zero columns.
  std::unique_ptr<c4_FieldDef> layout =
      c4_FieldDef::parseRoot(description == nullptr ? "" : description);
  return Table(c4_ViewHandle(new c4_HandlerSeq(std::move(layout))));
}

std::optional<Field> Table::findField(const char* name) const {
  const int column = view_.findProperty(name);
  if (column < 0) return std::nullopt;
  return field(column);
}

bool Table::addField(const Field& field) {
  // A negative column means the table refused the column. Adding a field that is already present
  // still succeeds without adding a column.
  return view_.addProperty(field.prop()) >= 0;
}

int Table::append(const Row& row) { return view_.append(row.cursor()); }

bool Table::insert(int index, const Row& row, int count) {
  // index may equal rowCount(), inserting at the end: with 3 rows, 3 is accepted and 4 is refused.
  if (index < 0 || index > rowCount() || count <= 0) return false;
  view_.insertAt(index, row.cursor(), count);
  return true;
}

bool Table::remove(int index, int count) {
  // Comparing count against rowCount() - index avoids overflow in index + count: with 3 rows,
  // remove(2, 2) fails because 2 > 1.
  if (index < 0 || count <= 0 || count > rowCount() - index) return false;
  view_.removeAt(index, count);
  return true;
}

bool Table::move(int from, int to) {
  const int rows = rowCount();
  // to may equal rows: with rows a, b, c, move(0, 3) gives b, c, a.
  if (from < 0 || from >= rows || to < 0 || to > rows) return false;
  view_.moveRow(from, to);
  return true;
}

int Table::find(const Row& key, int start) const {
  return view_.find(key.cursor(), start);
}

int Table::lowerBound(const Row& key) const {
  return view_.search(key.cursor());
}

int Table::countEqual(const Row& key, int* first) const {
  // first may be null, in which case no start index is written.
  return view_.locate(key.cursor(), first);
}

}  // namespace dorvane
