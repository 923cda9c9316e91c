// DvRowVariables: the variables of a dv::foreach and the properties whose
// values they receive, row by row.
//
// The pairs come from the script's list "var prop ?var prop ...?". Each
// property word is copied into an object of its own, which nothing else
// sees, so that it keeps its resolution against the view (the dvProperty
// type) from row to row whatever the body does to the words of the
// script's list. Each variable is a DvLoopVariable: while the body leaves
// a variable alone and keeps no reference to its value, the next row's
// value is written into the same object without looking the variable up;
// otherwise the value is a new object stored by name (Tcl_ObjSetVar2). A
// property word resolves as in dv::get ("name:T" gives the type, a bare name
// the view's type or "S"), so a property the view lacks reads as dv::get reads
// it.

#ifndef RIZERIZU_TCLBINDING_ROW_VARIABLES_H
#define RIZERIZU_TCLBINDING_ROW_VARIABLES_H

#include <tcl.h>

#include <memory>
#include <vector>

#include "core/row_cursor.h"
#include "core/view_handle.h"
#include "tclbinding/loop_variable.h"

class DvRowVariables {
 public:
  explicit DvRowVariables(Tcl_Interp* interp) : interp_(interp) {}
  // Drops the word objects.
  ~DvRowVariables();
  DvRowVariables(const DvRowVariables&) = delete;
  DvRowVariables& operator=(const DvRowVariables&) = delete;

  // Takes the pairs of the list. TCL_ERROR, with the message in the
  // interpreter result, for what is no list or no pairs (an empty list, an
  // odd number of words).
  int parse(Tcl_Obj* list);
  // Sets every variable to its property's value in row, a row of view.
  // TCL_ERROR, with the message in the interpreter result, for a property
  // type that cannot be read or a variable that cannot be set; variables
  // before the failing one keep their new values.
  int assign(const c4_ViewHandle& view, const c4_RowCursor& row);

 private:
  struct Pair {
    std::unique_ptr<DvLoopVariable> variable;
    Tcl_Obj* property;
  };

  Tcl_Interp* interp_;
  std::vector<Pair> pairs_;
};

#endif
