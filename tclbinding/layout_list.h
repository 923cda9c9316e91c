// Conversion between structure descriptions and the layout lists that
// `dv::view layout` reads and writes.
//
// A description such as "a:I,b[c:S,d:I],e" reads as the Tcl list
// "a:I {b {c d:I}} e": string properties lose their ":S", a subview becomes
// a two-element list of its name and its own layout list. The other
// direction turns a view name and a layout list into the description
// "name[a:I,b[c,d:I],e]"; an empty list gives the bare name, which drops
// the view.
//
// Only layouts that read back as they were given are turned into
// descriptions. Each element is either "name", "name:T" or a pair
// {name sublayout} (the name may carry ":V"); a name is a path word
// without ":" (letters, digits, "_", "%", bytes with the high bit set),
// so that the description syntax can hold it and paths can name it; T is
// one of the type letters I L F D S B M V in either case. Names are
// unique ignoring case within one list, nesting stays within what the
// engine keeps of a description, and every name must get a property id.

#ifndef RIZERIZU_TCLBINDING_LAYOUT_LIST_H
#define RIZERIZU_TCLBINDING_LAYOUT_LIST_H

#include <tcl.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/prop.h"

// The layout list text for a description. Any text is accepted: word
// characters are copied, "," separates, "[" and "]" open and close a
// subview, every other character is dropped.
std::string DvLayoutFromDescription(const char* description);

// Builds descriptions from layout lists, holding a property of every name
// it took so that the names keep their ids until the layout is applied.
class DvLayoutBuilder {
 public:
  explicit DvLayoutBuilder(Tcl_Interp* interp) : interp_(interp) {}

  // Holds a property for the name; false, with "too many property names"
  // as the interpreter result, when no id is free for it.
  bool holdName(const char* name);
  // Appends to out the bracketed field list for a layout list: nothing
  // for an empty list, otherwise "[" + fields + "]". False, with the
  // message as the interpreter result, for a list that Tcl cannot split
  // (Tcl's message) or a layout outside the rules above.
  bool appendFields(Tcl_Obj* list, std::string& out);

 private:
  bool appendList(Tcl_Obj* list, int level, std::string& out);
  bool appendElement(Tcl_Obj* element, int level, std::string& out,
                     std::unordered_set<std::string>& names);
  bool fail(const char* message);

  Tcl_Interp* interp_;
  std::vector<c4_Prop> held_;
};

#endif
