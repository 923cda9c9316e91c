// DvExactText: whether a cell's text, as dv::get shows it, equals a given
// text byte for byte, decided without making the cell's text.
//
// The text is read once as the value of the property's type that shows as
// exactly that text, if there is one; cells then compare as values:
//   S        the cell's text itself
//   I, L, V  the integer (a subview shows its row count) whose decimal
//            form is the text: "7" matches 7, "07" and "+7" match nothing
//   F, D     the double whose shortest form is the text (a float cell
//            shows as the double it widens to): "2.5" matches 2.5, "2.50"
//            nothing
//   B        the bytes whose Tcl string is the text (each byte one
//            character, byte 0 as Tcl writes it inside strings)
// Where the text cannot be decided this way (doubles while tcl_precision
// asks for another form, or a text naming a NaN), decided() is false and
// the caller formats the cell instead.

#ifndef RIZERIZU_TCLBINDING_EXACT_TEXT_H
#define RIZERIZU_TCLBINDING_EXACT_TEXT_H

#include <tcl.h>

#include <cstdint>
#include <string>

#include "core/cell_ref.h"

class DvExactText {
 public:
  // text: NUL-terminated, length bytes, kept alive by the caller; interp
  // tells how doubles are written.
  DvExactText(Tcl_Interp* interp, char type, const char* text, int length);

  bool decided() const { return decided_; }
  // Only when decided().
  bool matches(const c4_CellRef& cell) const;

 private:
  void readInteger();
  void readDouble(Tcl_Interp* interp);
  void readBytes();

  char type_;
  const char* text_;
  int length_;
  bool decided_;
  bool possible_;  // some value of the type shows as the text
  int64_t integer_;
  double double_;
  std::string bytes_;
};

#endif
