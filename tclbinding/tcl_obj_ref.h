// DvObjRef: one counted reference to a Tcl object, dropped when the holder
// goes out of scope, so that objects made during a command are freed on
// every return path.

#ifndef RIZERIZU_TCLBINDING_TCL_OBJ_REF_H
#define RIZERIZU_TCLBINDING_TCL_OBJ_REF_H

#include <tcl.h>

class DvObjRef {
 public:
  explicit DvObjRef(Tcl_Obj* obj) : obj_(obj) { Tcl_IncrRefCount(obj_); }
  ~DvObjRef() { Tcl_DecrRefCount(obj_); }
  DvObjRef(const DvObjRef&) = delete;
  DvObjRef& operator=(const DvObjRef&) = delete;

  Tcl_Obj* get() const { return obj_; }

 private:
  Tcl_Obj* obj_;
};

#endif
