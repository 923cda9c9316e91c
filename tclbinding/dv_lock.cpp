// DvLock: a recursive lock built from one Tcl mutex and a per-thread level
// count. The mutex is held from the first level a thread takes to the last
// level it gives up; the count lives in the thread itself, so only the
// holder ever reads or writes it and taking a further level costs no
// locking at all.

#include "tclbinding/dv_lock.h"

namespace {

Tcl_Mutex mainMutex;
// Invariant: levels > 0 exactly when this thread holds mainMutex.
thread_local int levels = 0;

}  // namespace

void DvLock::enter(Tcl_Interp*) {
  if (levels == 0) Tcl_MutexLock(&mainMutex);
  ++levels;
}

void DvLock::leave() {
  if (levels > 0 && --levels == 0) Tcl_MutexUnlock(&mainMutex);
}
