// DvView: a view object, a Tcl command that stands for one view.
//
// Scripts get one from "dv::view open path ?name?" or "dv::view new ?name?"
// or as the result of another object's operation, and call
//   $obj option ?arg ...?
// to read and change rows, search, loop and build derived views, each of
// which comes back as a new object. The options are in
// view_object_options.cpp, the derived and computed views ("$obj view
// option ...") in view_object_operations.cpp.
//
// Naming: a given name is used as it is; otherwise the object is named
// "view" followed by a process-wide counter, so that objects of different
// interpreters never share an automatic name.
//
// Lifetime: the object holds its view with a counted reference, so views
// derived from it stay valid after it is closed. It lives until its command
// is deleted (close, rename to "", the interpreter going), but a call that
// runs while that happens (a loop whose body closes or renames the object)
// keeps it until the call returns (Tcl_Preserve).
//
// Storages: an object remembers the paths of the storage views its view
// was made from ("dv::view open", and the sources of derived views). Once
// one of those storages is closed, its views have lost their stored
// columns, and every option but close fails with "the storage of this
// view is closed".
//
// Arguments: rows are an integer or "end"; properties are resolved against
// the object's view (asProperty); other views are named by their objects'
// commands, and a word that names no view object of this interpreter
// stands for an empty view.

#ifndef RIZERIZU_TCLBINDING_VIEW_OBJECT_H
#define RIZERIZU_TCLBINDING_VIEW_OBJECT_H

#include <tcl.h>

#include <vector>

#include "core/row_value.h"
#include "core/str.h"
#include "core/view_handle.h"
#include "tclbinding/cmd_base.h"
#include "tclbinding/dv_path.h"

class DvView : public DvCmdBase {
 public:
  // Makes an object on view with its command, named name or, when name is
  // empty, automatically; origin (may be null) is the path of the storage
  // view it stands for. Returns the command's name, or an empty text when
  // the interpreter takes no more commands (it is being deleted).
  static c4_Str create(Tcl_Interp* interp, const c4_ViewHandle& view,
                       const char* name, DvPath* origin);

  // Tcl command procedure of every view object.
  static int Dispatcher(ClientData data, Tcl_Interp* interp, int objc,
                        Tcl_Obj* const objv[]);
  // Tcl command delete procedure: the object goes once no call runs.
  static void DeleteProc(ClientData data);

 private:
  // How the row argument of an option is checked.
  enum class RowCheck {
    kExisting,  // 0 .. rows - 1; "end" is the last row
    kInsert,    // 0 .. rows; "end" is the row count
  };

  DvView(Tcl_Interp* interp, const c4_ViewHandle& view);
  // A new object on view with its command (see create), or null.
  static DvView* make(Tcl_Interp* interp, const c4_ViewHandle& view,
                      const char* name);
  ~DvView() override = default;
  // Frees the object (Tcl_EventuallyFree).
  static void FreeProc(char* data);

  int run();
  // Fails with "wrong # args: should be "<command word> <form> <usage>"";
  // form is "" or "view ".
  int usageError(const char* form, const char* usage);

  // --- Object options (view_object_options.cpp) ---
  int closeOption();
  int deleteOption();
  int existsOption();
  int findOption();
  int getOption();
  int propertiesOption();
  int insertOption();
  int openOption();
  int searchOption();
  int selectOption();
  int setOption();
  int sizeOption();
  int loopOption();
  // Compares value (of prop's type) with the cell of row; TCL_OK and
  // *order set, or the recorded error.
  int compareCell(const c4_Prop& prop, Tcl_Obj* value, int row, int* order);

  // --- View operations (view_object_operations.cpp) ---
  int viewOption();
  int runOperation(int operation);
  int restrictOperation();
  int rangeOperation();

  // --- Arguments ---
  // The row an argument names, checked; the check's message is recorded
  // when it fails.
  int rowArgument(Tcl_Obj* word, RowCheck check);
  // A key row of the property/value pairs objv_[first..objc_); fails with
  // "bad args: must be prop value pairs" when they do not pair up.
  bool pairsRow(int first, c4_RowValue* row);
  // A property list (a view whose properties are the list) of the
  // properties objv_[first..objc_) name.
  c4_ViewHandle propertyList(int first);
  // The subview property word names (held by word), or null after failing
  // with "bad property: must be a view".
  const c4_Prop* subviewProperty(Tcl_Obj* word);
  // The view object whose command word is name in this interpreter, or
  // null.
  DvView* objectNamed(Tcl_Obj* name) const;
  // One of the storages the view was made from is closed.
  bool storageClosed() const;
  // Makes a new object on view, made from this object's view and (when
  // not null) other's; its name is the result.
  int newObject(const c4_ViewHandle& view, const DvView* other = nullptr);

  Tcl_Command cmdToken_;
  c4_Str message_;
  c4_ViewHandle view_;
  c4_Str cmdName_;
  std::vector<DvPathRef> origins_;
  int objc_;
  Tcl_Obj* const* objv_;
};

#endif
