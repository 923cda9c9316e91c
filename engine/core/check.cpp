// The report of a failed invariant check (see check.h).

#include "core/check.h"

#include <cstdio>
#include <cstdlib>

void c4_CheckFailed(const char* file, int line, const char* function,
                    const char* condition, const char* text) {
  std::fprintf(stderr, "%s:%d: %s: check failed: %s%s%s\n", file, line,
               function, condition, text != nullptr ? ": " : "",
               text != nullptr ? text : "");
  std::fflush(stderr);
  std::abort();
}
