// Cell values by type; see cell_value.h.

#include "tclbinding/cell_value.h"

#include "core/byte_buf.h"
#include "core/cell_ref.h"
#include "core/view_handle.h"
#include "tclbinding/int_range.h"

const char* const kDvUnsupportedType = "unsupported property type";
const char* const kDvValueTooLarge =
    "value does not fit: a column of a view holds at most 2 GiB";

namespace {

// The outcome of a write that the engine may refuse.
int Stored(Tcl_Interp* interp, bool stored) {
  // A write the engine refuses becomes TCL_ERROR with kDvValueTooLarge; TCL_STATIC leaves the
  // constant message to Tcl without copying or freeing it.
  if (stored) return TCL_OK;
  Tcl_SetResult(interp, const_cast<char*>(kDvValueTooLarge), TCL_STATIC);
  return TCL_ERROR;
}

// The type letters DvGetValue converts. Its switch covers exactly these, so it needs no default
// branch.
bool IsReadable(char type) {
  switch (type) {
    case 'I':
    case 'L':
    case 'F':
    case 'D':
    case 'S':
    case 'B':
    case 'V':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool DvCanRead(const c4_Prop& prop) { return IsReadable(prop.typeCode()); }

Tcl_Obj* DvGetValue(const c4_RowCursor& row, const c4_Prop& prop,
                    Tcl_Obj* obj) {
  // Checked before an object is made, so an unknown type letter leaves obj untouched and allocates
  // nothing.
  if (!IsReadable(prop.typeCode())) return nullptr;
  if (obj == nullptr) obj = Tcl_NewObj();
  c4_CellRef cell(row, prop);
  switch (prop.typeCode()) {
    case 'I':
      Tcl_SetLongObj(obj, cell.asInt());
      break;
    case 'L':
      Tcl_SetWideIntObj(obj, static_cast<Tcl_WideInt>(cell.asLong()));
      break;
    case 'F':
      Tcl_SetDoubleObj(obj, cell.asFloat());
      break;
    case 'D':
      Tcl_SetDoubleObj(obj, cell.asDouble());
      break;
    case 'S':
      // Length -1 makes Tcl take the text up to its first zero byte.
      Tcl_SetStringObj(obj, cell.asText(), -1);
      break;
    case 'B': {
      c4_ByteBuf bytes = cell.asBytes();
      Tcl_SetByteArrayObj(obj, bytes.data(), bytes.size());
      break;
    }
    case 'V':
      // A subview cell reads as its row count, not as its contents.
      Tcl_SetIntObj(obj, cell.asView().rowCount());
      break;
  }
  return obj;
}

int DvSetValue(Tcl_Interp* interp, const c4_RowCursor& row, const c4_Prop& prop,
               Tcl_Obj* obj) {
  c4_CellRef cell(row, prop);
  switch (prop.typeCode()) {
    case 'I': {
      int32_t value = 0;
      // DvGetInt32 refuses a value outside the int range instead of wrapping it.
      if (DvGetInt32(interp, obj, &value) != TCL_OK) return TCL_ERROR;
      return Stored(interp, cell.setInt(value));
    }
    case 'L': {
      int64_t value = 0;
      if (DvGetInt64(interp, obj, &value) != TCL_OK) return TCL_ERROR;
      return Stored(interp, cell.setLong(value));
    }
    case 'F':
    case 'D': {
      double value = 0;
      if (Tcl_GetDoubleFromObj(interp, obj, &value) != TCL_OK) return TCL_ERROR;
      // For F the double is narrowed to float when stored.
      return Stored(interp, prop.typeCode() == 'F' ? cell.setFloat(value)
                                                   : cell.setDouble(value));
    }
    case 'S': {
      int length = 0;
      const char* text = Tcl_GetStringFromObj(obj, &length);
      // length + 1 also stores the zero byte Tcl keeps after the string. For example, "ab" has
      // length 2 and writes 3 bytes.
      return Stored(interp, cell.write(c4_ByteBuf(text, length + 1)));
    }
    case 'B': {
      int length = 0;
      const unsigned char* bytes = Tcl_GetByteArrayFromObj(obj, &length);
      // Bytes are stored as they are, with no terminator.
      return Stored(interp, cell.write(c4_ByteBuf(bytes, length)));
    }
    // V cells reach this branch too, since a subview cannot be set from a value.
    default:
      Tcl_SetResult(interp, const_cast<char*>(kDvUnsupportedType), TCL_STATIC);
      return TCL_ERROR;
  }
}
