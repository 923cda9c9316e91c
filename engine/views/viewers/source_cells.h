// c4_SourceCells: how viewers reach the cells of the views they read.
// Every access names the property by id and is checked against the
// source's current rows and columns, so a viewer whose row mapping has
// gone stale (its source shrank, or lost a column) reads no value and
// writes nothing, rather than reaching past a column's end. Writes never
// add a column to a source.

#ifndef DORVANE_VIEWS_VIEWERS_SOURCE_CELLS_H_
#define DORVANE_VIEWS_VIEWERS_SOURCE_CELLS_H_

#include <optional>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "core/row_cursor.h"
#include "core/row_value.h"
#include "core/view_handle.h"

class c4_Sequence;

class c4_SourceCells {
 public:
  static bool hasRow(const c4_ViewHandle& view, int row) {
    return row >= 0 && row < view.rowCount();
  }
  // The value of propId's cell in row (small values copied into bytes,
  // longer ones borrowed); false when the row lies outside the view or
  // the view lacks the property.
  static bool read(const c4_ViewHandle& view, int row, int propId,
                   c4_ByteBuf& bytes);
  // Writes prop's cell in row; false, with nothing changed, when the row
  // lies outside the view, the view lacks prop, or the view refuses.
  static bool write(const c4_ViewHandle& view, int row, const c4_Prop& prop,
                    const c4_ByteBuf& bytes);
  // A detached copy of the cursor's row holding only the properties that
  // target has as well, in target's order; inserting it into target adds
  // no column, and the copy stays valid while target changes (the cursor
  // may show target's own rows). The first `leading` properties of target
  // are always present, as their defaults where the row lacks them.
  static c4_RowValue rowFor(const c4_ViewHandle& target,
                            const c4_RowCursor& row, int leading = 0);
  // The same copy made in `copy`, a row value its caller keeps for the
  // next copy so that its columns are made once (made again when target's
  // properties differ from its own): it holds every property of target,
  // the row's value or the default where the row lacks one (which
  // inserting or writing the row stores alike). The row must not be
  // copy's own. Returns copy's row.
  static const c4_RowCursor& copyRow(const c4_ViewHandle& target,
                                     const c4_RowCursor& row,
                                     std::optional<c4_RowValue>& copy);
  // The row to insert into a subview of target's layout (a block): the
  // row itself when it belongs to a free-standing table (a row value,
  // say), which no change of a subview moves, and holds no property that
  // target lacks or has with another type; otherwise copyRow's copy, made
  // in copy.
  static const c4_RowCursor& rowForSubview(const c4_ViewHandle& target,
                                           const c4_RowCursor& row,
                                           std::optional<c4_RowValue>& copy);

 private:
  // Writes the cursor's values of target's properties into copy, and the
  // defaults of the first `leading` ones the row lacks.
  static void fillRow(const c4_ViewHandle& target, const c4_RowCursor& row,
                      int leading, c4_RowValue& copy);
  // Whether copy holds exactly target's properties, in target's order.
  static bool hasPropsOf(const c4_RowValue& copy, const c4_ViewHandle& target);
  // Whether every property of seq is one of target's, of the same type.
  static bool holdsOnlyPropsOf(c4_Sequence& seq, const c4_ViewHandle& target);
};

#endif  // DORVANE_VIEWS_VIEWERS_SOURCE_CELLS_H_
