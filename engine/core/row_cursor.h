// c4_RowCursor: one row of one sequence, as a plain (sequence, index)
// pair. It holds no reference, so it is valid only while something else
// keeps the sequence alive and the row exists.
//
// == and the other comparison operators compare row values: the left
// row's sequence decides which properties take part (compareRow in
// sequence.h). isSameRow compares identity.

#ifndef DORVANE_CORE_ROW_CURSOR_H_
#define DORVANE_CORE_ROW_CURSOR_H_

class c4_Sequence;

struct c4_RowCursor {
  c4_Sequence* sequence = nullptr;
  int index = 0;

  c4_RowCursor() = default;
  c4_RowCursor(c4_Sequence* seq, int row) : sequence(seq), index(row) {}

  bool isSameRow(const c4_RowCursor& other) const {
    return sequence == other.sequence && index == other.index;
  }
  // The value ordering of this row against other.
  int compare(const c4_RowCursor& other) const;
};

inline bool operator==(const c4_RowCursor& a, const c4_RowCursor& b) {
  return a.compare(b) == 0;
}
inline bool operator!=(const c4_RowCursor& a, const c4_RowCursor& b) {
  return a.compare(b) != 0;
}
inline bool operator<(const c4_RowCursor& a, const c4_RowCursor& b) {
  return a.compare(b) < 0;
}
inline bool operator>(const c4_RowCursor& a, const c4_RowCursor& b) {
  return a.compare(b) > 0;
}
inline bool operator<=(const c4_RowCursor& a, const c4_RowCursor& b) {
  return a.compare(b) <= 0;
}
inline bool operator>=(const c4_RowCursor& a, const c4_RowCursor& b) {
  return a.compare(b) >= 0;
}

#endif  // DORVANE_CORE_ROW_CURSOR_H_
