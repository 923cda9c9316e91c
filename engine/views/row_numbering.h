// numbersRowsAs: whether a sequence's row numbers are those of the
// sequence owning one of its columns, so that a derived view can read
// that column's handler with its own row numbers and skip mapping rows.

#ifndef DORVANE_VIEWS_ROW_NUMBERING_H_
#define DORVANE_VIEWS_ROW_NUMBERING_H_

class c4_Sequence;

// Whether rows of seq are numbered as in owner: seq is owner, or shows
// all of its source's rows in order (projections) down to owner.
bool numbersRowsAs(c4_Sequence* seq, c4_Sequence* owner);

#endif  // DORVANE_VIEWS_ROW_NUMBERING_H_
