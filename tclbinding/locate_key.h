// DvLocateKey: the key row of dv::view locate, and the bisection that
// finds it in a view.
//
// The keys of a call fill the view's leading properties in order. Making
// a row for them costs more than the search itself, so the row is kept
// from one call to the next and only its values are written again while
// the calls use the same properties (a lookup loop over one view). A call
// on other properties, or on the same names after the view's layout
// changed, starts a fresh row.

#ifndef RIZERIZU_TCLBINDING_LOCATE_KEY_H
#define RIZERIZU_TCLBINDING_LOCATE_KEY_H

#include <optional>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"

class DvLocateKey {
 public:
  // The key row for the first count properties of view (count must not
  // exceed its property count). Its values are those of an earlier call:
  // the caller writes every one of them before searching.
  const c4_RowValue& prepare(const c4_ViewHandle& view, int count);
  // Bisection over the key's properties, in the engine's row order: the
  // first row of view that does not order before the key (the row count
  // when every row does); *equal tells whether that row equals the key.
  // The view must be ordered on those properties.
  int search(const c4_ViewHandle& view, bool* equal) const;

 private:
  bool sameProperties(const c4_ViewHandle& view, int count) const;

  std::optional<c4_RowValue> row_;
  // The properties row_ was made for, in order.
  std::vector<c4_Prop> props_;
};

#endif
