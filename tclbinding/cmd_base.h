// DvCmdBase: what every command object of the binding shares: the
// interpreter, the first error recorded during a command (fail), wrappers
// around Tcl's conversions that record their failures the same way, and
// the conversion of arguments into views, rows, properties and values.
//
// The error protocol: a command calls conversions and fail() freely and
// checks error() before using a result; the first failure wins, later ones
// change neither the message nor the code. A command returns error(), or
// TCL_OK with its result set.

#ifndef RIZERIZU_TCLBINDING_CMD_BASE_H
#define RIZERIZU_TCLBINDING_CMD_BASE_H

#include <tcl.h>

#include "core/prop.h"
#include "core/row_cursor.h"
#include "core/view_handle.h"

class DvPath;
class DvWorkspace;

// The message for a change of the row count of a storage's root view.
extern const char* const kDvFixedRootRow;
// The message for a property name that gets no id: every id the engine
// has is held by another name.
extern const char* const kDvTooManyNames;

// The message for rows the engine cannot add: a view holds at most
// 2147483647 rows, a column at most 2 GiB.
extern const char* const kDvViewTooLarge;

// How asRowRef checks the row of a cursor against its view.
enum class DvRowMode {
  kExistingRow,  // the row must exist
  kLimitRow,     // the row may be one past the end
  kExtendRow,    // the view grows to hold the row
  kNoCheck,
};

// A row of a view. The handle keeps the view alive for as long as the
// command works on the row.
struct DvRowRef {
  DvRowRef(const c4_ViewHandle& rowView, int rowIndex)
      : view(rowView), index(rowIndex) {}

  c4_ViewHandle view;
  int index;

  c4_RowCursor cursor() const { return view.row(index); }
};

class DvCmdBase {
 public:
  DvCmdBase(Tcl_Interp* interp, DvWorkspace* workspace);
  virtual ~DvCmdBase() = default;
  DvCmdBase(const DvCmdBase&) = delete;
  DvCmdBase& operator=(const DvCmdBase&) = delete;

  Tcl_Interp* interp() const { return interp_; }
  DvWorkspace* workspace() const { return workspace_; }

 protected:
  // The selection's argument loop reports through the calling command.
  friend class DvSelector;

  // Records an error unless one is recorded: the message (if given)
  // becomes the interpreter result. Returns the recorded code.
  int fail(const char* message = nullptr, int code = TCL_ERROR);
  // As fail; when systemError (an errno value) is not 0, errorCode also
  // says it as Tcl's own file commands do: POSIX ENOSPC {no space left on
  // device}.
  int failSystem(const char* message, int systemError);
  int error() const { return error_; }
  void setError(int code) { error_ = code; }
  // Records that the engine ran out of memory (it threw std::bad_alloc),
  // replacing any error recorded before: "not enough memory", with
  // errorCode POSIX ENOMEM as Tcl's own commands set it. Returns
  // TCL_ERROR. The engine leaves a change it could not finish undone.
  int outOfMemory();

  // Tcl conversions: nothing happens once an error is recorded; a failure
  // records Tcl's code with Tcl's message as the result. getInt refuses a
  // value outside the int range instead of wrapping it (int_range.h).
  int getInt(Tcl_Obj* obj);
  long getLong(Tcl_Obj* obj);
  double getDouble(Tcl_Obj* obj);
  bool getBoolean(Tcl_Obj* obj);
  long exprLong(Tcl_Obj* obj);
  // Index in the null-terminated table (table name "option"), or -1.
  int getIndex(Tcl_Obj* obj, const char* const* table);
  // Number of list elements, or -1.
  int listLength(Tcl_Obj* obj);
  // Appends obj to list; a null obj records an error without a message.
  void listAppend(Tcl_Obj* list, Tcl_Obj* obj);

  // Converts obj to a cursor and returns its path (held by obj).
  DvPath* asPath(Tcl_Obj* obj);
  // The view of obj's path.
  c4_ViewHandle asView(Tcl_Obj* obj);
  // Converts obj to a cursor, drops its string form and sets its row
  // index. obj must not be shared.
  void changeIndex(Tcl_Obj* obj, int index);
  // The row obj names, checked by mode. The row is returned in every case;
  // callers look at error() before using it.
  DvRowRef asRowRef(Tcl_Obj* obj, DvRowMode mode);
  // The property a word names in a view; valid until obj is converted
  // again (see DvPropertyType::asProperty).
  const c4_Prop& asProperty(Tcl_Obj* obj, const c4_ViewHandle& view);

  // The cell's value, written into obj (unshared) or, when obj is null,
  // into a new object; null, recording an error and changing nothing, for
  // a type that cannot be read.
  Tcl_Obj* getValue(const c4_RowCursor& row, const c4_Prop& prop,
                    Tcl_Obj* obj = nullptr);
  // Stores a value, recording a conversion error, kDvTooManyNames for a
  // property without an id (which could hold no value), a value the column
  // cannot hold, or an allocation failure.
  void setValue(const c4_RowCursor& row, const c4_Prop& prop, Tcl_Obj* obj);
  // Sets property/value pairs from objv[0..count) while two words remain;
  // the first failing pair stops the rest.
  void setValues(const DvRowRef& row, int count, Tcl_Obj* const* objv);

 private:
  Tcl_Interp* interp_;
  DvWorkspace* workspace_;
  int error_;
};

#endif
