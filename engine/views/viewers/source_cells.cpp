// c4_SourceCells: checked cell access to the sources of viewers.

#include "views/viewers/source_cells.h"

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
  if (seq->findColumn(prop.propId()) < 0) return false;
  return seq->writeCell(row, prop, bytes);
}

c4_RowValue c4_SourceCells::rowFor(const c4_ViewHandle& target,
                                   const c4_RowCursor& row, int leading) {
  c4_RowValue copy;
  c4_ByteBuf value;
  for (int i = 0; i < target.propertyCount(); ++i) {
    const c4_Prop& prop = target.nthProperty(i);
    if (c4_CellRef(row, prop).read(value)) {
      copy.cell(prop).write(value);
    } else if (i < leading) {
      copy.cell(prop).write(c4_ByteBuf());  // the default
    }
  }
  return copy;
}
