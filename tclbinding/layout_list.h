// Conversion between structure descriptions and the layout lists that
// `dv::view layout` reads and writes.
//
// A description such as "a:I,b[c:S,d:I],e" reads as the Tcl list
// "a:I {b {c d:I}} e": string properties lose their ":S", a subview becomes
// a two-element list of its name and its own layout list. The other
// direction turns a view name and a layout list into the description
// "name[a:I,b[c,d:I],e]"; an empty list gives the bare name, which drops
// the view.

#ifndef RIZERIZU_TCLBINDING_LAYOUT_LIST_H
#define RIZERIZU_TCLBINDING_LAYOUT_LIST_H

#include <tcl.h>

#include <string>

// The layout list text for a description. Any text is accepted: word
// characters are copied, "," separates, "[" and "]" open and close a
// subview, every other character is dropped.
std::string DvLayoutFromDescription(const char* description);

// Appends to out the bracketed field list for a layout list: nothing for
// an empty list or a text that is no list; otherwise "[" + fields + "]",
// where each element gives its first item followed by the conversion of
// its second item, if it has one.
void DvAppendLayoutFields(Tcl_Obj* list, std::string& out);

#endif
