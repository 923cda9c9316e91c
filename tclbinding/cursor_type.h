// The Tcl object type "dvCursor": a parsed path plus a row index.
//
// The internal representation holds one reference to a DvPath and the row
// index (-1 when the text named a view without a row). The string form is
// the path text followed by "!" and the index, so "db.people!3" is the
// cursor on row 3 of the view "db.people". Changing the index
// (setIndex) keeps the path and only drops the string form, which is what
// lets a loop over thousands of rows parse its path once.
//
// An object whose path has gone stale is converted again from its string
// the next time it is used, so a cursor text always means what it says at
// that moment. The type's procedures run under DvLock.

#ifndef RIZERIZU_TCLBINDING_CURSOR_TYPE_H
#define RIZERIZU_TCLBINDING_CURSOR_TYPE_H

#include <tcl.h>

class DvPath;
class DvWorkspace;

class DvCursorType {
 public:
  static constexpr const char* kName = "dvCursor";

  static void registerType();
  static bool isCursor(const Tcl_Obj* obj);

  // Makes obj a cursor of the workspace, parsing its string when it is not
  // a cursor yet or its path is stale. Returns the path, which obj holds.
  static DvPath* convert(Tcl_Obj* obj, DvWorkspace& workspace);
  // Path and index of an object known to be a cursor.
  static DvPath* path(const Tcl_Obj* obj);
  static int index(const Tcl_Obj* obj);
  // Sets the index of a cursor object and drops its string form. The
  // object must not be shared.
  static void setIndex(Tcl_Obj* obj, int index);
  // A new cursor object with no string form yet; takes over the caller's
  // reference to path.
  static Tcl_Obj* newObject(DvPath* path, int index);
};

#endif
