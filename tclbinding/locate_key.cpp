// DvLocateKey: see locate_key.h.

#include "tclbinding/locate_key.h"

const c4_RowValue& DvLocateKey::prepare(const c4_ViewHandle& view, int count) {
  // The row is kept only when the same ids and types lead the view; otherwise a fresh row is made
  // and its properties are recorded.
  if (row_ && sameProperties(view, count)) return *row_;
  row_.emplace();
  props_.clear();
  for (int i = 0; i < count; ++i) props_.push_back(view.nthProperty(i));
  return *row_;
}

bool DvLocateKey::sameProperties(const c4_ViewHandle& view, int count) const {
  if (static_cast<int>(props_.size()) != count) return false;
  for (int i = 0; i < count; ++i) {
    const c4_Prop& have = props_[static_cast<size_t>(i)];
    const c4_Prop& want = view.nthProperty(i);
    // A property with the same id but a changed type counts as a different property.
    if (have.propId() != want.propId() || have.typeCode() != want.typeCode())
      return false;
  }
  return true;
}

// Invariant: rows up to lo order before the key, rows from hi on do not.
int DvLocateKey::search(const c4_ViewHandle& view, bool* equal) const {
  const c4_RowCursor& key = *row_;
  const int rows = view.rowCount();
  // lo = -1 and hi = rows stand for rows before and after the view. With 4 rows and a key between
  // rows 1 and 2, the loop ends with lo = 1 and hi = 2.
  int lo = -1;
  int hi = rows;
  while (lo + 1 != hi) {
    const int mid = lo + (hi - lo) / 2;
    if (key.compare(view.row(mid)) > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  *equal = hi < rows && key.compare(view.row(hi)) == 0;
  return hi;
}
