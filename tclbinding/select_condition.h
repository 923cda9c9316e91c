// DvSelectCondition: one criterion of a selection (DvSelector), made ready
// for a scan of one view so that testing a row costs no Tcl conversion and
// no Tcl object wherever the cell's type allows.
//
// Typed kinds (plain equality, -min, -max) compare in the engine's value
// ordering of the property's type (numbers by value, texts ignoring ASCII
// case). The value is converted to that type once, for every property of
// the condition; if any property's conversion fails, no row passes. Since
// each property's comparison replaces the one before, the last property
// alone decides, and only its cell is compared: read in place from its
// column (a property the view lacks reads as the type's default).
//
// Text kinds (-exact, -glob, -regexp, -keyword, -globnc) test the cell's
// text as dv::get shows it; the first property whose text passes makes the
// row pass. -exact compares values where it can (exact_text.h); the other
// kinds read text cells in place. Other cells are written into one scratch
// object that the whole scan shares. The regular expression is compiled
// once; one that does not compile matches nothing, and one whose matching
// fails (too complex for Tcl's engine) does not match the row.

#ifndef RIZERIZU_TCLBINDING_SELECT_CONDITION_H
#define RIZERIZU_TCLBINDING_SELECT_CONDITION_H

#include <tcl.h>

#include <vector>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "tclbinding/exact_text.h"

class c4_Handler;
class c4_Sequence;
class c4_ViewHandle;

class DvSelectCondition {
 public:
  // kind: a DvSelector::Kind; props: a property list (at least one);
  // value: held by the caller for as long as this condition is used.
  DvSelectCondition(int kind, const c4_ViewHandle& props, Tcl_Obj* value);

  // Converts the value to the properties' types. Conversion errors may
  // replace interp's result, which the caller keeps safe.
  void convert(Tcl_Interp* interp);
  // Compiles a regular expression. Called after every conversion of the
  // scan is done: converting the value object to another type afterwards
  // would free the compiled form.
  void compilePattern();
  // Finds the column the condition reads in seq, for the scan that
  // follows; seq must not change its columns until it ends.
  void bind(c4_Sequence* seq);

  // Whether row of the bound sequence passes; scratch is an unshared
  // object that text kinds may write.
  bool test(int row, Tcl_Obj* scratch) const;

 private:
  bool isTyped() const;
  bool testTyped(int row) const;
  bool testText(int row, Tcl_Obj* scratch) const;
  // The text test of the kind on a NUL-terminated text of length bytes.
  bool textMatches(const char* text, int length) const;

  int kind_;
  std::vector<c4_Prop> props_;
  Tcl_Obj* value_;
  const char* text_;  // the value's string form
  int length_;
  c4_Sequence* seq_;
  // Typed kinds: whether every property's conversion succeeded, the last
  // property's value and default as the engine stores them, and its
  // column when the sequence holds it in its own row order.
  bool convertible_;
  c4_ByteBuf key_;
  c4_ByteBuf keyDefault_;
  c4_Handler* column_;
  // -exact: the value read in each property's type.
  std::vector<DvExactText> exact_;
  Tcl_RegExp regexp_;  // null unless compiled
};

#endif
