// Conversion of cell values to and from Tcl objects by the property's
// type letter:
//   I  32-bit integer   (Tcl long in, long out)
//   L  64-bit integer   (Tcl wide integer)
//   F  float            (Tcl double, narrowed when stored)
//   D  double
//   S  text             (the string up to its first zero byte; stored with
//                        a terminating zero byte)
//   B  bytes            (Tcl byte array)
//   V  subview          (reads as its row count; cannot be set)
// Any other type letter can be neither read nor set.

#ifndef RIZERIZU_TCLBINDING_CELL_VALUE_H
#define RIZERIZU_TCLBINDING_CELL_VALUE_H

#include <tcl.h>

#include "core/prop.h"
#include "core/row_cursor.h"

// The message for a type letter that cannot be read or set.
extern const char* const kDvUnsupportedType;
// The message for a value its column cannot hold: a column of a view holds
// at most 2 GiB.
extern const char* const kDvValueTooLarge;

// Whether DvGetValue can read cells of the property's type.
bool DvCanRead(const c4_Prop& prop);

// Writes the cell's value into obj (which must not be shared), or into a
// new object when obj is null, and returns that object. Null, with
// nothing made or changed, for a type letter outside the table.
Tcl_Obj* DvGetValue(const c4_RowCursor& row, const c4_Prop& prop, Tcl_Obj* obj);

// Stores obj's value in the cell. TCL_ERROR with Tcl's conversion message,
// with kDvUnsupportedType for V and unknown type letters, or with
// kDvValueTooLarge when the column cannot hold the value (the cell keeps
// its old value), in the interpreter result.
int DvSetValue(Tcl_Interp* interp, const c4_RowCursor& row, const c4_Prop& prop,
               Tcl_Obj* obj);

#endif
