// The process-wide state of the binding, read and written only under
// DvLock:
//   - DvShared: the storages opened with "-shared", in order of opening,
//     so that every interpreter of the process finds them by tag;
//   - DvPathGeneration: a counter advanced whenever a storage is opened or
//     closed and whenever a storage's paths are refreshed (commit,
//     rollback, restructuring). A parsed path remembers the value of its
//     creation; once the counter has moved on, the path is stale and its
//     text is parsed again before use.

#ifndef RIZERIZU_TCLBINDING_SHARED_STATE_H
#define RIZERIZU_TCLBINDING_SHARED_STATE_H

#include "tclbinding/workspace.h"

class DvShared {
 public:
  // The first shared item whose tag equals tag exactly, or null.
  static DvWorkspace::Item* find(const char* tag, int length);
  static void add(DvWorkspace::Item* item);
  // Removes the item if it is listed; the list goes when it empties.
  static void remove(DvWorkspace::Item* item);
};

class DvPathGeneration {
 public:
  static long current();
  static void advance();
};

#endif
