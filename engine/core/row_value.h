// c4_RowValue: a detached row, used for new rows, search keys and
// selection bounds. It owns (holds a reference on) a private free-standing
// table with exactly one row, and has whatever properties were written
// into it, in the order they were first written.
//
// A row value converts to the c4_RowCursor of its row, so it can be passed
// wherever a row is expected (view.append(row), view.find(key), ...):
//
//   c4_RowValue row;
//   row.cell(name).setText("alice");
//   row.cell(age).setInt(42);
//   people.append(row);
//   int at = people.find(c4_RowValue::of(name, "ALICE"));  // texts ignore case

#ifndef DORVANE_CORE_ROW_VALUE_H_
#define DORVANE_CORE_ROW_VALUE_H_

#include <cstdint>
#include <utility>

#include "core/cell_ref.h"
#include "core/row_cursor.h"

class c4_Prop;
class c4_Sequence;

class c4_RowValue {
 public:
  // An empty row without properties.
  c4_RowValue();
  // A copy of the cursor's row (its properties and values).
  explicit c4_RowValue(const c4_RowCursor& cursor);
  c4_RowValue(const c4_RowValue& other);
  ~c4_RowValue();

  // Sets this row from the cursor's row (unless it is this very row):
  // properties the source lacks are set to their defaults but kept.
  c4_RowValue& operator=(const c4_RowCursor& cursor);
  c4_RowValue& operator=(const c4_RowValue& other);

  // The single-row search keys that prop[value] stands for.
  static c4_RowValue of(const c4_Prop& prop, int32_t value);
  static c4_RowValue of(const c4_Prop& prop, const char* text);

  const c4_RowCursor& cursor() const { return cursor_; }
  operator const c4_RowCursor&() const { return cursor_; }  // NOLINT
  // The cell refers to prop (cell_ref.h); a temporary prop is copied.
  c4_CellRef cell(const c4_Prop& prop) const {
    return c4_CellRef(cursor_, prop);
  }
  c4_CellRef cell(c4_Prop&& prop) const {
    return c4_CellRef(cursor_, std::move(prop));
  }

  // Writes every property of the cursor's row into this row, adding the
  // properties this row lacks and keeping the others.
  void mergeFrom(const c4_RowCursor& cursor);

 private:
  c4_Sequence* table() const { return cursor_.sequence; }

  c4_RowCursor cursor_;  // row 0 of the private table, which it holds
};

// A row holding a's properties and values, then those of b (b's values win
// where both have a property).
c4_RowValue operator+(const c4_RowCursor& a, const c4_RowCursor& b);

#endif  // DORVANE_CORE_ROW_VALUE_H_
