// DvLock: a recursive lock built from two Tcl mutexes. The inner mutex
// guards the owner and the level count for a moment; the main mutex is
// held from the first level taken to the last level given up.

#include "tclbinding/dv_lock.h"

namespace {

Tcl_Mutex mainMutex;
Tcl_Mutex innerMutex;
// Invariant (under innerMutex): levels > 0 exactly when ownerThread holds
// mainMutex.
Tcl_ThreadId ownerThread = nullptr;
bool owned = false;
int levels = 0;

}  // namespace

void DvLock::enter(Tcl_Interp*) {
  Tcl_ThreadId self = Tcl_GetCurrentThread();
  Tcl_MutexLock(&innerMutex);
  if (!owned || ownerThread != self) {
    Tcl_MutexUnlock(&innerMutex);
    Tcl_MutexLock(&mainMutex);
    Tcl_MutexLock(&innerMutex);
    ownerThread = self;
    owned = true;
  }
  ++levels;
  Tcl_MutexUnlock(&innerMutex);
}

void DvLock::leave() {
  Tcl_MutexLock(&innerMutex);
  if (levels > 0 && --levels == 0) {
    owned = false;
    ownerThread = nullptr;
    Tcl_MutexUnlock(&mainMutex);
  }
  Tcl_MutexUnlock(&innerMutex);
}
