// DvLoopVariable: see loop_variable.h.

#include "tclbinding/loop_variable.h"

namespace {

constexpr int kTraceFlags = TCL_TRACE_WRITES | TCL_TRACE_UNSETS;

}  // namespace

DvLoopVariable::DvLoopVariable(Tcl_Interp* interp, Tcl_Obj* name)
    : interp_(interp),
      name_(name),
      held_(nullptr),
      changed_(true),
      traced_(false),
      inPlace_(false),
      lent_(false) {
  Tcl_IncrRefCount(name_);
}

DvLoopVariable::~DvLoopVariable() {
  if (traced_)
    Tcl_UntraceVar2(interp_, Tcl_GetString(name_), nullptr, kTraceFlags,
                    Changed, this);
  hold(nullptr);
  Tcl_DecrRefCount(name_);
}

char* DvLoopVariable::Changed(ClientData data, Tcl_Interp*, const char*,
                              const char*, int flags) {
  DvLoopVariable* self = static_cast<DvLoopVariable*>(data);
  self->changed_ = true;
  // An unset removes the trace with the variable.
  if (flags & TCL_TRACE_DESTROYED) self->traced_ = false;
  return nullptr;
}

void DvLoopVariable::hold(Tcl_Obj* obj) {
  if (obj != nullptr) Tcl_IncrRefCount(obj);
  if (held_ != nullptr) Tcl_DecrRefCount(held_);
  held_ = obj;
}

// Set after a store, when the variable surely exists; a variable that
// cannot be traced is simply read by name at every turn.
void DvLoopVariable::trace() {
  traced_ = Tcl_TraceVar2(interp_, Tcl_GetString(name_), nullptr, kTraceFlags,
                          Changed, this) == TCL_OK;
  if (!traced_) Tcl_ResetResult(interp_);
}

// The loop's own reference does not count when deciding whether the
// object is shared.
Tcl_Obj* DvLoopVariable::unsharedValue() {
  inPlace_ = !changed_ && traced_ && held_ != nullptr;
  Tcl_Obj* value =
      inPlace_ ? held_
               : Tcl_ObjGetVar2(interp_, name_, nullptr, TCL_LEAVE_ERR_MSG);
  if (value == nullptr) return nullptr;
  int others = value->refCount - (value == held_ ? 1 : 0);
  if (others <= 1) return value;
  inPlace_ = false;
  return Tcl_DuplicateObj(value);
}

// Tcl changes only objects held once: the loop lends its own reference
// to the variable until store() takes it back.
Tcl_Obj* DvLoopVariable::valueToOverwrite() {
  inPlace_ = !changed_ && traced_ && held_ != nullptr && held_->refCount == 2;
  if (!inPlace_) return Tcl_NewObj();
  Tcl_DecrRefCount(held_);
  lent_ = true;
  return held_;
}

// The reference taken around the store frees a duplicate that could not
// be stored.
bool DvLoopVariable::store(Tcl_Obj* obj) {
  if (lent_) {
    Tcl_IncrRefCount(held_);
    lent_ = false;
  }
  if (inPlace_) return true;
  Tcl_IncrRefCount(obj);
  Tcl_Obj* stored =
      Tcl_ObjSetVar2(interp_, name_, nullptr, obj, TCL_LEAVE_ERR_MSG);
  Tcl_DecrRefCount(obj);
  if (stored == nullptr) return false;
  if (!traced_) trace();
  hold(stored);
  changed_ = false;
  return true;
}
