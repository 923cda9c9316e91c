// Failed automatic commits at the end of an interpreter or the process
// (see exit_status.h).

#include "tclbinding/exit_status.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<bool> lost(false);
std::atomic<bool> handlerRegistered(false);

// Runs inside exit(); the remaining handlers of exit() are skipped only
// when the status changes, after standard streams are flushed.
void AdjustExitStatus(int status, void*) {
  if (status != 0 || !lost.load()) return;
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void DvExitStatus::commitLost(const c4_Str& tag, const c4_Str& fileName,
                              int systemError) {
  std::fprintf(stderr, "I/O error during commit of \"%s\" (%s)%s%s\n",
               tag.text(), fileName.text(), systemError != 0 ? ": " : "",
               systemError != 0 ? std::strerror(systemError) : "");
  std::fflush(stderr);
  lost.store(true);
  if (!handlerRegistered.exchange(true)) on_exit(AdjustExitStatus, nullptr);
}
