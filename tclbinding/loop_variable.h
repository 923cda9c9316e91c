// DvLoopVariable: a variable that a running loop sets at every turn: the
// cursor variable of dv::loop, the variables of dv::foreach.
//
// Each turn of dv::loop puts the cursor on the next row: the variable's
// cursor object gets the new row index, replaced by a duplicate first when
// anything else holds it too, and stored back; dv::foreach writes the
// next value into the variable's object the same way. Looking the variable up
// by name twice per row costs more than the rest of a turn, so while the loop
// runs the variable carries a trace on writes and unsets: as long as
// neither happened since the loop last stored its object, the variable
// still holds that object and the loop changes it in place without a
// lookup. Any write or unset by the body (set, dv::cursor, an upvar alias,
// a nested loop on the same variable) makes the next turn read the
// variable by name again, as without the shortcut.
//
// The loop holds a reference to the object it stored, so that the object
// stays valid even if the variable lost it unseen (a write made from
// within another trace on the variable, while Tcl holds back further
// traces); such a write is found by the next lookup, which happens when
// the object turns out to be held elsewhere.

#ifndef RIZERIZU_TCLBINDING_LOOP_VARIABLE_H
#define RIZERIZU_TCLBINDING_LOOP_VARIABLE_H

#include <tcl.h>

class DvLoopVariable {
 public:
  DvLoopVariable(Tcl_Interp* interp, Tcl_Obj* name);
  // Removes the trace and drops the held object.
  ~DvLoopVariable();
  DvLoopVariable(const DvLoopVariable&) = delete;
  DvLoopVariable& operator=(const DvLoopVariable&) = delete;

  // The variable's object, or a duplicate of it when something else holds
  // it too: an object the caller may change. Null, with Tcl's message in
  // the interpreter result, when the variable cannot be read.
  Tcl_Obj* unsharedValue();
  // An object for the variable's next value, whose old value does not
  // matter: the variable's own object when the loop stored it, nothing
  // changed the variable since and nothing else holds the object, else a
  // new object (the variable is not read, so it need not exist yet). The
  // object is held once, so Tcl lets the caller change it; the caller
  // must hand it to store() next.
  Tcl_Obj* valueToOverwrite();
  // Stores the object unsharedValue() gave, after the caller changed it,
  // unless the variable holds it already. False, with Tcl's message in the
  // interpreter result, when the variable cannot be written.
  bool store(Tcl_Obj* obj);

 private:
  static char* Changed(ClientData data, Tcl_Interp* interp, const char* name1,
                       const char* name2, int flags);
  void hold(Tcl_Obj* obj);
  void trace();

  Tcl_Interp* interp_;
  Tcl_Obj* name_;
  // Invariant: when held_ is set and changed_ is false, the variable holds
  // held_ (one reference of it is the loop's own).
  Tcl_Obj* held_;
  bool changed_;
  bool traced_;
  // unsharedValue() or valueToOverwrite() gave held_ itself, which the
  // variable still holds.
  bool inPlace_;
  // valueToOverwrite() lent the loop's reference to held_ to the variable.
  bool lent_;
};

#endif
