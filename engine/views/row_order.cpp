// c4_RowOrder: comparing source rows for sorted views.

#include "views/row_order.h"

#include <cmath>
#include <cstring>

#include "core/handler.h"
#include "core/sequence.h"
#include "core/text_compare.h"
#include "core/value_types.h"
#include "views/project_seq.h"

namespace {

// Whether rows of seq are numbered as in owner: seq is owner, or shows
// all of its source's rows in order (projections) down to owner.
bool numbersRowsAs(c4_Sequence* seq, c4_Sequence* owner) {
  while (seq != owner) {
    auto* projection = dynamic_cast<c4_ProjectSeq*>(seq);
    if (projection == nullptr) return false;
    seq = &projection->source();
  }
  return true;
}

template <typename T>
T load(const void* bytes, int size) {
  T value{};
  if (size >= static_cast<int>(sizeof value))
    std::memcpy(&value, bytes, sizeof value);
  return value;
}

constexpr uint64_t kSignBit = uint64_t{1} << 63;

// Doubles as unsigned keys: -0 and 0 alike, NaN after everything.
uint64_t doubleKey(double value) {
  if (std::isnan(value)) return ~uint64_t{0};
  if (value == 0) value = 0;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

// The first 8 characters, case-folded, big-endian, zero after the end.
uint64_t textKey(const void* bytes, int size) {
  const auto* text = static_cast<const unsigned char*>(bytes);
  uint64_t key = 0;
  bool ended = false;
  for (int i = 0; i < 8; ++i) {
    unsigned char c = 0;
    if (!ended && i < size && text[i] != 0) {
      c = static_cast<unsigned char>(c4_lowerAscii(text[i]));
    } else {
      ended = true;
    }
    key = key << 8 | c;
  }
  return key;
}

bool hasKeys(char type) {
  return type == 'I' || type == 'L' || type == 'F' || type == 'D' ||
         type == 'S';
}

}  // namespace

c4_RowOrder::c4_RowOrder(c4_Sequence& source,
                         const std::vector<uint8_t>& descendingIds)
    : source_(source) {
  const int n = source.handlerCount();
  columns_.reserve(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    c4_Handler* h = source.handlerAt(c);
    c4_Sequence* owner = source.handlerOwner(c);
    const size_t id = static_cast<size_t>(h->propId());
    const bool down = id < descendingIds.size() && descendingIds[id] != 0;
    columns_.push_back({h, owner, numbersRowsAs(&source, owner), down, {}});
  }
}

int c4_RowOrder::rowIn(const Column& column, int row) const {
  return column.sameRows ? row : source_.mapRowTo(row, column.owner);
}

int c4_RowOrder::compareColumn(Column& column, int a, int b) {
  c4_Handler& h = *column.handler;
  const int rowA = rowIn(column, a);
  const int rowB = rowIn(column, b);
  // A row that maps to no row of the column reads as the default.
  if (rowB < 0) {
    h.clearedValue(column.value);
  } else {
    h.fetchValue(rowB, column.value, true);
  }
  if (rowA >= 0) return c4_ValueTypes::compareItem(h, rowA, column.value);
  c4_ByteBuf cleared;
  h.clearedValue(cleared);
  return c4_ValueTypes::compareValues(h.property().typeCode(), cleared,
                                      column.value);
}

uint64_t c4_RowOrder::keyOf(Column& column, int row) {
  const int r = rowIn(column, row);
  int size = 0;
  const void* bytes = nullptr;
  c4_ByteBuf cleared;
  if (r >= 0) {
    bytes = column.handler->getItem(r, size);
  } else {
    column.handler->clearedValue(cleared);
    bytes = cleared.data();
    size = cleared.size();
  }
  uint64_t key = 0;
  switch (column.handler->property().typeCode()) {
    case 'I':
      key = static_cast<uint32_t>(load<int32_t>(bytes, size)) ^ 0x80000000u;
      break;
    case 'L':
      key = static_cast<uint64_t>(load<int64_t>(bytes, size)) ^ kSignBit;
      break;
    case 'F':
      key = doubleKey(load<float>(bytes, size));
      break;
    case 'D':
      key = doubleKey(load<double>(bytes, size));
      break;
    default:
      key = textKey(bytes, size);
      break;
  }
  return column.descending ? ~key : key;
}

void c4_RowOrder::prepareKeys(int rowCount) {
  if (columns_.empty() || !hasKeys(columns_[0].handler->property().typeCode()))
    return;
  keys_.resize(static_cast<size_t>(rowCount));
  for (int row = 0; row < rowCount; ++row)
    keys_[static_cast<size_t>(row)] = keyOf(columns_[0], row);
  // Texts and floating-point numbers (NaN) need the full comparison
  // when their keys are equal; integers do not.
  const char type = columns_[0].handler->property().typeCode();
  exactKeys_ = type == 'I' || type == 'L';
}

bool c4_RowOrder::less(int a, int b, int* width) {
  if (a == b) return false;
  size_t first = 0;
  if (!keys_.empty()) {
    const uint64_t ka = keys_[static_cast<size_t>(a)];
    const uint64_t kb = keys_[static_cast<size_t>(b)];
    if (ka != kb) {
      if (*width < 0) *width = 0;  // column 0 decided
      return ka < kb;
    }
    if (exactKeys_) first = 1;
  }
  for (size_t c = first; c < columns_.size(); ++c) {
    const int d = compareColumn(columns_[c], a, b);
    if (d == 0) continue;
    if (*width < static_cast<int>(c)) *width = static_cast<int>(c);
    return columns_[c].descending ? d > 0 : d < 0;
  }
  *width = static_cast<int>(columns_.size());
  return a < b;
}
