// TestTable and the value helpers used by sequence tests.

#include "testing/test_table.h"

#include <cstring>

int TestTable::appendHandler(c4_Handler* handler) {
  // The table takes ownership of the handler; the return value is its column index, which is 0 for
  // the first column.
  columns_.emplace_back(handler);
  return static_cast<int>(columns_.size()) - 1;
}

c4_Handler* TestTable::makeHandler(const c4_Prop& prop) {
  return new TestColumn(prop);
}

c4_ByteBuf intValue(int32_t value) {
  // Four bytes in host order, which readInt copies back.
  return c4_ByteBuf(&value, sizeof value, true);
}

c4_ByteBuf textValue(const char* text) {
  // The length counts the terminating NUL, so "ab" gives 3 bytes.
  return c4_ByteBuf(text, static_cast<int>(std::strlen(text)) + 1, true);
}

int32_t readInt(c4_Sequence& seq, int row, const c4_Prop& prop) {
  c4_ByteBuf buf;
  int32_t value = 0;
  // Yields 0 when the cell cannot be read or holds fewer than 4 bytes.
  if (seq.readCell(row, prop.propId(), buf) && buf.size() >= 4)
    std::memcpy(&value, buf.data(), sizeof value);
  return value;
}

std::string readText(c4_Sequence& seq, int row, const c4_Prop& prop) {
  c4_ByteBuf buf;
  if (!seq.readCell(row, prop.propId(), buf) || buf.size() == 0) return "";
  // strnlen stops at the first NUL or at the buffer's end, so a stored "ab\0" reads as "ab", and
  // text without a NUL stays within the buffer.
  return std::string(reinterpret_cast<const char*>(buf.data()),
                     strnlen(reinterpret_cast<const char*>(buf.data()),
                             static_cast<size_t>(buf.size())));
}

void appendText(c4_Sequence& seq, const c4_Prop& prop, const char* text) {
  const int row = seq.rowCount();
  // The row count grows first, so that row is a valid index for writeCell.
  seq.resize(row + 1);
  seq.writeCell(row, prop, textValue(text));
}
