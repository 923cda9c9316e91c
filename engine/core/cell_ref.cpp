// c4_CellRef: typed reads and writes of one cell, and partial access to
// byte values.

#include "core/cell_ref.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <vector>

#include "core/column_data.h"
#include "core/handler.h"
#include "core/sequence.h"
#include "core/value_types.h"
#include "core/view_handle.h"

namespace {

template <typename T>
bool writeNumber(c4_CellRef& cell, T value) {
  return cell.write(c4_ByteBuf(&value, static_cast<int>(sizeof value)));
}

// Converting a finite double beyond the float range is undefined in C++;
// such values become infinities, as IEEE rounding would make them.
float narrowToFloat(double value) {
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// How modify() reshapes a value before writing the given bytes: either
// count bytes inserted at pos (count > 0) or removed there (count < 0).
struct Reshape {
  int64_t pos = 0;
  int64_t count = 0;
};

// total is the value's logical size, stored its size in bytes (they
// differ only for texts, whose logical size leaves out the NUL).
Reshape planReshape(int64_t offset, int64_t n, int64_t diff, int64_t total,
                    int64_t stored) {
  Reshape r;
  const int64_t over = offset + n - total;
  const int64_t d = std::max(diff, over);
  if (d < 0) {
    // Only bytes that exist after the written range can go.
    r.pos = offset + n;
    r.count = -std::min(-d, std::max<int64_t>(stored - r.pos, 0));
  } else if (d > 0) {
    if (over > 0) {
      r.pos = total;
    } else {
      r.pos = d <= n ? offset + n - d : offset;
    }
    r.count = d;
  }
  return r;
}

// The logical size of a value held in a memo column: the handler's
// valueSize (which leaves out a text's NUL), within the column's bytes.
int memoValueSize(c4_Handler& handler, int row, c4_ColumnData& memo) {
  return std::max(0, std::min(handler.valueSize(row), memo.columnSize()));
}

bool reshapeColumn(c4_ColumnData& column, const Reshape& r) {
  if (r.count < 0)
    return column.removeBytes(static_cast<int>(r.pos),
                              static_cast<int>(-r.count));
  if (r.count > 0)
    return column.insertBytes(static_cast<int>(r.pos),
                              static_cast<int>(r.count), true);
  return true;
}

void reshapeCopy(std::vector<uint8_t>& bytes, const Reshape& r) {
  const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(r.pos);
  if (r.count < 0) {
    bytes.erase(at, at + static_cast<std::ptrdiff_t>(-r.count));
  } else if (r.count > 0) {
    bytes.insert(at, static_cast<size_t>(r.count), 0);
  }
}

}  // namespace

c4_CellRef::c4_CellRef(const c4_CellRef& other)
    : cursor_(other.cursor_), property_(other.property_), kept_(other.kept_) {
  if (kept_) property_ = &*kept_;
}

c4_CellRef& c4_CellRef::operator=(const c4_CellRef& other) {
  cursor_ = other.cursor_;
  kept_ = other.kept_;
  property_ = kept_ ? &*kept_ : other.property_;
  return *this;
}

c4_Handler* c4_CellRef::locate(int& row) const {
  return cursor_.sequence->cellHandler(cursor_.index, propId(), row);
}

// The first sizeof(T) bytes of the value, zero-padded; 0 when absent. The
// value is read in place from its column (cellHandler in sequence.h).
template <typename T>
T c4_CellRef::readNumber() const {
  T result{};
  int row = 0;
  c4_Handler* h = locate(row);
  if (h == nullptr) return result;
  int length = 0;
  const void* bytes = h->getItem(row, length);
  if (length >= static_cast<int>(sizeof(T))) {
    std::memcpy(&result, bytes, sizeof(T));
  } else if (length > 0) {
    std::memcpy(&result, bytes, static_cast<size_t>(length));
  }
  return result;
}

char c4_CellRef::columnType() const {
  c4_Sequence* seq = cursor_.sequence;
  const int column = seq->findColumn(propId());
  return column < 0 ? 0 : seq->handlerAt(column)->property().typeCode();
}

int c4_CellRef::size() const {
  return cursor_.sequence->cellSize(cursor_.index, propId());
}

bool c4_CellRef::read(c4_ByteBuf& buffer) const {
  return cursor_.sequence->readCell(cursor_.index, propId(), buffer);
}

bool c4_CellRef::write(const c4_ByteBuf& bytes) {
  return cursor_.sequence->writeCell(cursor_.index, *property_, bytes);
}

bool c4_CellRef::assignFrom(const c4_CellRef& other) {
  c4_ByteBuf value;
  if (other.read(value)) {
    // A borrowed value may lie in the column about to change.
    value = c4_ByteBuf(value.data(), value.size(), true);
  }
  return write(value);
}

bool c4_CellRef::equals(const c4_CellRef& other) const {
  c4_ByteBuf mine;
  const bool haveMine = read(mine);
  // The second read may reuse the scratch area the first one lies in.
  if (haveMine) mine = c4_ByteBuf(mine.data(), mine.size(), true);
  c4_ByteBuf theirs;
  const bool haveTheirs = other.read(theirs);
  if (!haveMine && !haveTheirs) return true;
  if (!haveMine || !haveTheirs) {
    // An absent side is that many zero bytes.
    return (haveMine ? mine : theirs).isAllZero();
  }
  return mine == theirs;
}

int32_t c4_CellRef::asInt() const { return readNumber<int32_t>(); }
bool c4_CellRef::setInt(int32_t value) { return writeNumber(*this, value); }
int64_t c4_CellRef::asLong() const { return readNumber<int64_t>(); }
bool c4_CellRef::setLong(int64_t value) { return writeNumber(*this, value); }
double c4_CellRef::asFloat() const { return readNumber<float>(); }
bool c4_CellRef::setFloat(double value) {
  return writeNumber(*this, narrowToFloat(value));
}
double c4_CellRef::asDouble() const { return readNumber<double>(); }
bool c4_CellRef::setDouble(double value) { return writeNumber(*this, value); }

c4_ByteBuf c4_CellRef::asBytes() const {
  c4_ByteBuf value;
  if (!read(value)) return c4_ByteBuf();
  return c4_ByteBuf(value.data(), value.size(), true);
}

bool c4_CellRef::setBytes(const c4_ByteBuf& bytes) { return write(bytes); }

const char* c4_CellRef::asText() const {
  int row = 0;
  c4_Handler* h = locate(row);
  if (h == nullptr) return "";
  // Read by address, so that the text lives as long as the column.
  int n = 0;
  const char* text = static_cast<const char*>(h->getItem(row, n));
  if (n <= 0) return "";
  // A stored text ends in its NUL; look for an earlier one only otherwise.
  if (text[n - 1] == 0 ||
      std::memchr(text, 0, static_cast<size_t>(n)) != nullptr)
    return text;
  // Stored without a NUL (a value from a damaged datafile, or bytes
  // written as text): hand out a terminated copy.
  c4_ByteBuf terminated;
  uint8_t* out = terminated.setBuffer(n + 1);
  std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = 0;
  c4_ByteBuf& temp = cursor_.sequence->tempBuffer();
  temp.swap(terminated);
  return reinterpret_cast<const char*>(temp.data());
}

bool c4_CellRef::setText(const char* text) {
  if (text == nullptr) text = "";
  return write(c4_ByteBuf(text, static_cast<int>(std::strlen(text)) + 1));
}

c4_ViewHandle c4_CellRef::asView() const {
  if (columnType() != 'V') return c4_ViewHandle();
  c4_ByteBuf value;
  read(value);
  return c4_ViewHandle(c4_ValueTypes::subviewOf(value));
}

bool c4_CellRef::setView(const c4_ViewHandle& view) {
  const char type = columnType();
  if ((type == 0 ? property_->typeCode() : type) != 'V') return false;
  return write(c4_ValueTypes::subviewValue(view.sequence()));
}

c4_ByteBuf c4_CellRef::access(int offset, int length, bool noCopy) const {
  int row = 0;
  c4_Handler* h = locate(row);
  if (h == nullptr || h->property().typeCode() == 'V' || offset < 0)
    return c4_ByteBuf();

  c4_ColumnData* memo = h->memoColumn(row, true);
  c4_ByteBuf whole;
  int total = 0;
  if (memo != nullptr) {
    total = memoValueSize(*h, row, *memo);
  } else {
    // Values without a memo column (numbers): the bytes give the size.
    h->fetchValue(row, whole, true);
    total = whole.size();
  }
  if (length == 0 || static_cast<int64_t>(offset) + length > total)
    length = total - offset;
  if (length <= 0) return c4_ByteBuf();

  if (memo == nullptr) return c4_ByteBuf(whole.data() + offset, length, true);
  if (noCopy) {
    const int run = memo->adjacentAt(offset, length);
    return c4_ByteBuf(memo->readPtr(offset), run);
  }
  c4_ByteBuf& temp = cursor_.sequence->tempBuffer();
  const uint8_t* bytes = memo->readRange(offset, length, temp);
  if (bytes == nullptr) return c4_ByteBuf();
  return c4_ByteBuf(bytes, length, bytes == temp.data());
}

bool c4_CellRef::modify(const c4_ByteBuf& bytes, int offset, int diff) {
  int row = 0;
  c4_Handler* h = locate(row);
  if (h == nullptr || h->property().typeCode() == 'V' || offset < 0)
    return false;
  // The bytes may come from this very value, which is about to move.
  const c4_ByteBuf given(bytes.data(), bytes.size(), true);
  const int64_t n = given.size();

  c4_ColumnData* memo = h->memoColumn(row, true);
  if (memo != nullptr) {
    const int64_t stored = memo->columnSize();
    const Reshape r =
        planReshape(offset, n, diff, memoValueSize(*h, row, *memo), stored);
    if (stored + r.count > c4_ColumnData::kMaxSize) return false;
    if (!reshapeColumn(*memo, r)) return false;
    return n == 0 || memo->writeRange(offset, given);
  }

  c4_ByteBuf whole;
  h->fetchValue(row, whole, false);
  std::vector<uint8_t> copy(whole.data(), whole.data() + whole.size());
  const int64_t stored = static_cast<int64_t>(copy.size());
  const Reshape r = planReshape(offset, n, diff, stored, stored);
  if (stored + r.count > c4_ColumnData::kMaxSize) return false;
  reshapeCopy(copy, r);
  if (n > 0)
    std::memcpy(copy.data() + offset, given.data(), static_cast<size_t>(n));
  return write(c4_ByteBuf(copy.data(), static_cast<int>(copy.size())));
}
