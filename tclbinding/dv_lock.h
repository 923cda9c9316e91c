// DvLock: the one process-wide lock that serialises every use of the
// engine from the Tcl binding.
//
// One thread holds it at a time and may take it again recursively. Every
// dv:: command runs inside it (the dispatcher enters and leaves), dv::loop
// gives up one level while its body runs, and the dvCursor object
// procedures take it themselves because Tcl may call them outside any
// command. The process-wide binding state (the shared-storage list and the
// path generation) is read and written only under this lock.
//
// The holder is identified by its thread, not by its interpreter: all
// interpreters of a thread run on one stack, so a second interpreter of
// the holding thread (a cursor of another interpreter released inside a
// command, a child interpreter deleted inside a loop body) must re-enter
// instead of waiting for itself.
//
// The mutex is a Tcl mutex, which does nothing in a Tcl built without
// threads.

#ifndef RIZERIZU_TCLBINDING_DV_LOCK_H
#define RIZERIZU_TCLBINDING_DV_LOCK_H

#include <tcl.h>

class DvLock {
 public:
  // Takes one level of the lock for the calling thread. The interpreter
  // names the caller; it does not decide ownership.
  static void enter(Tcl_Interp* interp);
  // Gives up one level; the last level releases the lock.
  static void leave();
};

// Holds one level of DvLock for the lifetime of the object.
class DvLockGuard {
 public:
  explicit DvLockGuard(Tcl_Interp* interp) { DvLock::enter(interp); }
  ~DvLockGuard() { DvLock::leave(); }
  DvLockGuard(const DvLockGuard&) = delete;
  DvLockGuard& operator=(const DvLockGuard&) = delete;
};

// Gives up one level of DvLock for the lifetime of the object (dv::loop
// around its body).
class DvLockRelease {
 public:
  explicit DvLockRelease(Tcl_Interp* interp) : interp_(interp) {
    DvLock::leave();
  }
  ~DvLockRelease() { DvLock::enter(interp_); }
  DvLockRelease(const DvLockRelease&) = delete;
  DvLockRelease& operator=(const DvLockRelease&) = delete;

 private:
  Tcl_Interp* interp_;
};

#endif
