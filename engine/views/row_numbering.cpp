// numbersRowsAs: following projections down to a column's owner.

#include "views/row_numbering.h"

#include "views/project_seq.h"

bool numbersRowsAs(c4_Sequence* seq, c4_Sequence* owner) {
  while (seq != owner) {
    auto* projection = dynamic_cast<c4_ProjectSeq*>(seq);
    if (projection == nullptr) return false;
    seq = &projection->source();
  }
  return true;
}
