// c4_SourceCells: checked cell access to the sources of viewers.

#include "views/viewers/source_cells.h"

#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/sequence.h"

bool c4_SourceCells::read(const c4_ViewHandle& view, int row, int propId,
                          c4_ByteBuf& bytes) {
  if (!hasRow(view, row)) return false;
  return view.sequence()->readCell(row, propId, bytes);
}

bool c4_SourceCells::write(const c4_ViewHandle& view, int row,
                           const c4_Prop& prop, const c4_ByteBuf& bytes) {
  if (!hasRow(view, row)) return false;
  c4_Sequence* seq = view.sequence();
  // The column is looked up by id before writing, so writeCell is never reached for a property the
  // view lacks and no column is added.
  if (seq->findColumn(prop.propId()) < 0) return false;
  return seq->writeCell(row, prop, bytes);
}

c4_RowValue c4_SourceCells::rowFor(const c4_ViewHandle& target,
                                   const c4_RowCursor& row, int leading) {
  c4_RowValue copy;
  // leading defaults to 0, so properties the row lacks are left out of the copy altogether.
  fillRow(target, row, leading, copy);
  return copy;
}

const c4_RowCursor& c4_SourceCells::copyRow(const c4_ViewHandle& target,
                                            const c4_RowCursor& row,
                                            std::optional<c4_RowValue>& copy) {
  // A kept copy is reused only when its columns match target's exactly, in order and type;
  // otherwise a fresh one replaces it.
  if (!copy || !hasPropsOf(*copy, target)) copy.emplace();
  // leading is target's full property count, so every column is written, a missing value as its
  // default, and nothing from the row copied before survives in a reused copy.
  fillRow(target, row, target.propertyCount(), *copy);
  return copy->cursor();
}

const c4_RowCursor& c4_SourceCells::rowForSubview(
    const c4_ViewHandle& target, const c4_RowCursor& row,
    std::optional<c4_RowValue>& copy) {
  auto* table = dynamic_cast<c4_HandlerSeq*>(row.sequence);
  // The row is used as is only when the cast succeeds, the table stores rows, has no parent and
  // each of its columns is among target's with the same type; any other cursor falls through to
  // the copy.
  if (table != nullptr && table->storesRows() && table->parent() == nullptr &&
      holdsOnlyPropsOf(*table, target))
    return row;
  return copyRow(target, row, copy);
}

void c4_SourceCells::fillRow(const c4_ViewHandle& target,
                             const c4_RowCursor& row, int leading,
                             c4_RowValue& copy) {
  c4_ByteBuf value;
  for (int i = 0; i < target.propertyCount(); ++i) {
    const c4_Prop& prop = target.nthProperty(i);
    // A property whose read fails at or past leading is not written, so a fresh copy simply lacks
    // it.
    if (c4_CellRef(row, prop).read(value)) {
      copy.cell(prop).write(value);
    } else if (i < leading) {
      copy.cell(prop).write(c4_ByteBuf());  // the default
    }
  }
}

bool c4_SourceCells::hasPropsOf(const c4_RowValue& copy,
                                const c4_ViewHandle& target) {
  c4_Sequence* own = copy.cursor().sequence;
  const int count = target.propertyCount();
  // Differing column counts fail at once; after that each position must match in both id and type
  // code.
  if (own->handlerCount() != count) return false;
  for (int i = 0; i < count; ++i) {
    const c4_Prop& want = target.nthProperty(i);
    const c4_Prop& have = own->handlerAt(i)->property();
    if (have.propId() != want.propId() || have.typeCode() != want.typeCode())
      return false;
  }
  return true;
}

bool c4_SourceCells::holdsOnlyPropsOf(c4_Sequence& seq,
                                      const c4_ViewHandle& target) {
  c4_Sequence* own = target.sequence();
  // Only seq's columns are checked, by id and type, and their order is not: target may hold extra
  // columns.
  for (int i = 0; i < seq.handlerCount(); ++i) {
    const c4_Prop& prop = seq.handlerAt(i)->property();
    const int column = own->findColumn(prop.propId());
    if (column < 0 ||
        own->handlerAt(column)->property().typeCode() != prop.typeCode())
      return false;
  }
  return true;
}
