// libFuzzer target for the Tcl binding: each input is read as a short
// script of dv:: commands (tcl_fuzz_script.h) and run, errors caught, in a
// fresh interpreter over a small storage and sandboxed files
// (tcl_fuzz_runner.h). Any crash, sanitizer report, leak, hang or
// oversized allocation is a finding.

#include <tcl.h>

#include <cstddef>
#include <cstdint>

#include "tclbinding/fuzz/tcl_fuzz_runner.h"
#include "tclbinding/fuzz/tcl_fuzz_sandbox.h"
#include "tclbinding/fuzz/tcl_fuzz_script.h"

namespace {

// Scripts longer than this only slow the fuzzer down.
const size_t kMaxInput = 4096;

TclFuzzRunner* Runner() {
  static TclFuzzSandbox sandbox;
  static TclFuzzRunner* runner =
      sandbox.valid() ? new TclFuzzRunner(&sandbox) : nullptr;
  return runner;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  Tcl_FindExecutable((*argv)[0]);
  // No script may read or write the process's standard channels (a
  // dv::file load from stdin would wait for input).
  Tcl_SetStdChannel(nullptr, TCL_STDIN);
  Tcl_SetStdChannel(nullptr, TCL_STDOUT);
  Tcl_SetStdChannel(nullptr, TCL_STDERR);
  if (Runner() == nullptr) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  Runner()->run(TclFuzzScript(data, size));
  return 0;
}
