// c4_RowOrder: comparing and sorting source rows for sorted views.

#include "views/row_order.h"

#include <cmath>
#include <cstring>

#include "core/handler.h"
#include "core/sequence.h"
#include "core/text_compare.h"
#include "core/value_types.h"
#include "views/merge_sort.h"
#include "views/row_numbering.h"

namespace {

// Reads a T from the start of the bytes; a value shorter than T, such as an empty cleared value,
// gives a zero T, so it keys as 0.
template <typename T>
T load(const void* bytes, int size) {
  T value{};
  if (size >= static_cast<int>(sizeof value))
    std::memcpy(&value, bytes, sizeof value);
  return value;
}

// XOR with this bit turns two's-complement order into unsigned order: int64 -1 becomes 0x7FFF…FF,
// which lies just below 0, which becomes 0x8000…00.
constexpr uint64_t kSignBit = uint64_t{1} << 63;

// Doubles as unsigned keys: -0 and 0 alike, NaN after everything.
uint64_t doubleKey(double value) {
  // Negative doubles have all bits flipped, so a larger magnitude gives a smaller key;
  // non-negative ones gain the sign bit, so they lie above every negative. For example, -1.0 gives
  // 0x400F…FF and 1.0 gives 0xBFF0…00.
  if (std::isnan(value)) return ~uint64_t{0};
  if (value == 0) value = 0;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

// Characters from offset on, case-folded, 8 to a word, big-endian, zero
// after the end of the text.
void textWords(const void* bytes, int size, int words, uint64_t* out) {
  // Stops at the first zero byte or at size, whichever comes first, and pads with zeros after it.
  // Comparing the words as unsigned integers therefore compares the lowered bytes in order, with a
  // text ordering before any longer text that starts with it. For example, "Ab" gives
  // 0x6162000000000000.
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
  // These are the types that keyWords turns into one exact word; 'S' gives two words, and any
  // other type is ordered through lessFrom.
  return type == 'I' || type == 'L' || type == 'F' || type == 'D';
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
    // Property ids at or beyond the end of descendingIds sort ascending.
    const bool down = id < descendingIds.size() && descendingIds[id] != 0;
    // sameRows is worked out once per column, so rowIn can skip mapRowTo for columns whose owner
    // numbers rows as the source does.
    columns_.push_back({h, owner, numbersRowsAs(&source, owner), down, {}});
  }
}

int c4_RowOrder::rowIn(const Column& column, int row) const {
  return column.sameRows ? row : source_.mapRowTo(row, column.owner);
}

// Row b's value goes into the column's scratch value first; row a is then compared where it lies.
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
  // A row is never less than itself, and width is left alone.
  if (a == b) return false;
  for (size_t c = static_cast<size_t>(first); c < columns_.size(); ++c) {
    const int d = compareColumn(columns_[c], a, b);
    if (d == 0) continue;
    // width is only ever raised, never lowered. For example, if rows first differ in column 2 and
    // width is 1, width becomes 2.
    if (*width < static_cast<int>(c)) *width = static_cast<int>(c);
    return columns_[c].descending ? d > 0 : d < 0;
  }
  *width = static_cast<int>(columns_.size());
  // Rows equal in every column fall back to row index, which makes the order total and the sort
  // stable.
  return a < b;
}

// --- Sorting level by level ---

void c4_RowOrder::keyWords(Column& column, int row, uint64_t* words) {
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
  // Numbers fill only words[0], so the zero in words[1] keeps the second comparison a tie.
  words[1] = 0;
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
      // Here this is reached only for 'S', because sortLevel sends other types to lessFrom. The
      // two words hold the first 16 characters.
      textWords(bytes, size, 2, words);
      break;
  }
  if (column.descending) {
    // Complementing reverses unsigned order, so one ascending entry sort serves both directions
    // while ties still break on ascending row.
    words[0] = ~words[0];
    words[1] = ~words[1];
  }
}

void c4_RowOrder::sortLevel(KeyedRow* entries, KeyedRow* scratch, int n,
                            int column, int* width) {
  if (n < 2) return;
  const int count = static_cast<int>(columns_.size());
  if (column >= count) {
    // Equal in every column: the entries stay in row order.
    *width = count;
    return;
  }
  Column& c = columns_[static_cast<size_t>(column)];
  const char type = c.handler->property().typeCode();
  // lessFrom compares from this column to the last, so runs of such columns need no further level.
  if (!isNumber(type) && type != 'S') {
    mergeSort(entries, scratch, n, [&](const KeyedRow& a, const KeyedRow& b) {
      return lessFrom(column, a.row, b.row, width);
    });
    return;
  }
  // Words are read only for the rows of this run.
  for (int i = 0; i < n; ++i) keyWords(c, entries[i].row, entries[i].words);
  mergeSort(entries, scratch, n, [](const KeyedRow& a, const KeyedRow& b) {
    if (a.words[0] != b.words[0]) return a.words[0] < b.words[0];
    if (a.words[1] != b.words[1]) return a.words[1] < b.words[1];
    return a.row < b.row;
  });
  sortRuns(entries, scratch, n, column, width);
}

void c4_RowOrder::sortRuns(KeyedRow* entries, KeyedRow* scratch, int n,
                           int column, int* width) {
  const Column& c = columns_[static_cast<size_t>(column)];
  const bool text = c.handler->property().typeCode() == 'S';
  // flip undoes the descending complement, so the raw last byte can be tested.
  const uint64_t flip = c.descending ? ~uint64_t{0} : 0;
  // Entries next to each other in the result were compared by the sort,
  // so two runs mean that the column's words decided a comparison.
  if (n > 0 &&
      (entries[0].words[0] != entries[n - 1].words[0] ||
       entries[0].words[1] != entries[n - 1].words[1]) &&
      *width < column)
    *width = column;
  for (int start = 0; start < n;) {
    const KeyedRow& first = entries[start];
    int end = start + 1;
    while (end < n && entries[end].words[0] == first.words[0] &&
           entries[end].words[1] == first.words[1])
      ++end;
    const int run = end - start;
    // Equal words prove equal values for numbers and for texts that end
    // within them (the last byte of the last word is 0).
    if (run > 1 && text && ((first.words[1] ^ flip) & 0xFF) != 0) {
      // Texts whose first 16 characters match, such as "abcdefghijklmnopX" and
      // "abcdefghijklmnopY", are compared in full from this column on.
      mergeSort(entries + start, scratch, run,
                [&](const KeyedRow& a, const KeyedRow& b) {
                  return lessFrom(column, a.row, b.row, width);
                });
    } else if (run > 1) {
      // The merge sort broke ties on row, so the run is still in row order, as sortLevel requires.
      sortLevel(entries + start, scratch, run, column + 1, width);
    }
    start = end;
  }
}

void c4_RowOrder::sortRows(int rowCount, std::vector<int32_t>& rows,
                           int* width) {
  // The entries start in row order; one scratch buffer of rowCount entries serves every level,
  // because each run is a sub-range of it.
  std::vector<KeyedRow> entries(static_cast<size_t>(rowCount));
  std::vector<KeyedRow> scratch(static_cast<size_t>(rowCount));
  for (int row = 0; row < rowCount; ++row)
    entries[static_cast<size_t>(row)].row = row;
  sortLevel(entries.data(), scratch.data(), rowCount, 0, width);
  rows.resize(static_cast<size_t>(rowCount));
  for (size_t i = 0; i < entries.size(); ++i) rows[i] = entries[i].row;
}
