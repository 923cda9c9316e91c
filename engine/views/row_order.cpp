// c4_RowOrder: comparing and sorting source rows for sorted views.

#include "views/row_order.h"

#include <cmath>
#include <cstring>

#include "core/handler.h"
#include "core/sequence.h"
#include "core/text_compare.h"
#include "core/value_types.h"
#include "views/merge_sort.h"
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

// Characters from offset on, case-folded, 8 to a word, big-endian, zero
// after the end of the text.
void textWords(const void* bytes, int size, int words, uint64_t* out) {
  const auto* text = static_cast<const unsigned char*>(bytes);
  bool ended = false;
  for (int w = 0; w < words; ++w) {
    uint64_t word = 0;
    for (int i = w * 8; i < w * 8 + 8; ++i) {
      unsigned char c = 0;
      if (!ended && i < size && text[i] != 0) {
        c = static_cast<unsigned char>(c4_lowerAscii(text[i]));
      } else {
        ended = true;
      }
      word = word << 8 | c;
    }
    out[w] = word;
  }
}

bool isNumber(char type) {
  return type == 'I' || type == 'L' || type == 'F' || type == 'D';
}

// An entry of a keyed sort: the row's key words, then the row.
template <int N>
struct KeyedRow {
  uint64_t words[N];
  int32_t row;
};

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

bool c4_RowOrder::lessFrom(int first, int a, int b, int* width) {
  if (a == b) return false;
  for (size_t c = static_cast<size_t>(first); c < columns_.size(); ++c) {
    const int d = compareColumn(columns_[c], a, b);
    if (d == 0) continue;
    if (*width < static_cast<int>(c)) *width = static_cast<int>(c);
    return columns_[c].descending ? d > 0 : d < 0;
  }
  *width = static_cast<int>(columns_.size());
  return a < b;
}

// --- Keyed sorting ---

// Up to three words: a number takes one, a text two (one when it is the
// second column); a column that is not a number or a text ends the keys,
// and so does a text (its words may not hold all of it).
void c4_RowOrder::planKeys() {
  for (int c = 0; c < static_cast<int>(columns_.size()) && keyWords_ < 3; ++c) {
    const char type =
        columns_[static_cast<size_t>(c)].handler->property().typeCode();
    if (isNumber(type)) {
      keys_.push_back({c, 1, false});
      keyWords_ += 1;
      continue;
    }
    if (type == 'S') {
      const int words = keyWords_ == 0 ? 2 : 1;
      keys_.push_back({c, words, true});
      keyWords_ += words;
      if (keyWords_ < 3) continue;  // a short text is whole in its words
    }
    break;
  }
}

void c4_RowOrder::keyWords(const KeyColumn& key, int row, uint64_t* words) {
  Column& column = columns_[static_cast<size_t>(key.column)];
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
  switch (column.handler->property().typeCode()) {
    case 'I':
      words[0] =
          static_cast<uint32_t>(load<int32_t>(bytes, size)) ^ 0x80000000u;
      break;
    case 'L':
      words[0] = static_cast<uint64_t>(load<int64_t>(bytes, size)) ^ kSignBit;
      break;
    case 'F':
      words[0] = doubleKey(load<float>(bytes, size));
      break;
    case 'D':
      words[0] = doubleKey(load<double>(bytes, size));
      break;
    default:
      textWords(bytes, size, key.words, words);
      break;
  }
  if (column.descending)
    for (int w = 0; w < key.words; ++w) words[w] = ~words[w];
}

template <int N>
void c4_RowOrder::sortByWords(int rowCount, std::vector<int32_t>& rows,
                              int* width) {
  std::vector<KeyedRow<N>> entries(static_cast<size_t>(rowCount));
  for (int row = 0; row < rowCount; ++row) {
    KeyedRow<N>& entry = entries[static_cast<size_t>(row)];
    uint64_t* words = entry.words;
    for (const KeyColumn& key : keys_) {
      keyWords(key, row, words);
      words += key.words;
    }
    for (uint64_t* end = entry.words + N; words < end; ++words) *words = 0;
    entry.row = row;
  }
  const auto less = [&](const KeyedRow<N>& a, const KeyedRow<N>& b) {
    int w = 0;
    for (const KeyColumn& key : keys_) {
      for (int i = 0; i < key.words; ++i, ++w) {
        if (a.words[w] == b.words[w]) continue;
        if (*width < key.column) *width = key.column;
        return a.words[w] < b.words[w];
      }
      // Equal words prove equal values for numbers and for texts that
      // end within them (the last byte of the last word is 0).
      const uint64_t flip = columns_[static_cast<size_t>(key.column)].descending
                                ? ~uint64_t{0}
                                : 0;
      if (key.text && ((a.words[w - 1] ^ flip) & 0xFF) != 0)
        return lessFrom(key.column, a.row, b.row, width);
    }
    const int next = keys_.back().column + 1;
    return lessFrom(next, a.row, b.row, width);
  };
  mergeSort(entries, less);
  rows.resize(static_cast<size_t>(rowCount));
  for (size_t i = 0; i < entries.size(); ++i) rows[i] = entries[i].row;
}

void c4_RowOrder::sortRows(int rowCount, std::vector<int32_t>& rows,
                           int* width) {
  planKeys();
  switch (keyWords_) {
    case 1:
      return sortByWords<1>(rowCount, rows, width);
    case 2:
      return sortByWords<2>(rowCount, rows, width);
    case 3:
      return sortByWords<3>(rowCount, rows, width);
    default:
      break;
  }
  rows.resize(static_cast<size_t>(rowCount));
  for (int i = 0; i < rowCount; ++i) rows[static_cast<size_t>(i)] = i;
  mergeSort(rows, [&](int32_t a, int32_t b) { return less(a, b, width); });
}
