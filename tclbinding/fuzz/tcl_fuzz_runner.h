// TclFuzzRunner: runs a TclFuzzScript in a fresh Tcl interpreter that has
// the dv:: commands, a small in-memory storage "db" and one open channel.
//
// Every run starts from the same state: the sandbox files are put back
// (when the run before could have changed them), a new interpreter is
// made, and it is deleted (closing its storages) when the run ends. The
// channel is opened only for scripts that name it, as opening it empties
// its file, which costs a flush on some file systems. Top-level commands run
// one after another whatever their outcome (errors are expected and ignored);
// inside a dv::loop body a command that does not complete normally ends the
// body with its code, as in a Tcl script. A run executes at most kCommandBudget
// commands, loop bodies included, so that no script runs for long. Object
// calls and rename run only on view objects, and object calls only on
// views of at most kMaxObjectRows rows: products of products would
// otherwise ask for huge but legitimate work (slow, not wrong). With
// DV_FUZZ_TRACE set in the environment, each command and its outcome go to
// stderr.

#ifndef RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_RUNNER_H
#define RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_RUNNER_H

#include <tcl.h>

#include <string>

#include "tclbinding/fuzz/tcl_fuzz_sandbox.h"
#include "tclbinding/fuzz/tcl_fuzz_script.h"

class TclFuzzRunner {
 public:
  static constexpr int kCommandBudget = 400;
  static constexpr int kMaxObjectRows = 20000;

  // Makes the fixture datafile of the sandbox (through the dv:: commands)
  // and keeps the sandbox for the runs.
  explicit TclFuzzRunner(TclFuzzSandbox* sandbox);
  TclFuzzRunner(const TclFuzzRunner&) = delete;
  TclFuzzRunner& operator=(const TclFuzzRunner&) = delete;

  // Runs the script from the common starting state.
  void run(const TclFuzzScript& script);

 private:
  // The Tcl command "::fuzz::body index" that a dv::loop body calls: runs
  // that nested script of the current script.
  static int BodyCommand(ClientData data, Tcl_Interp* interp, int objc,
                         Tcl_Obj* const objv[]);

  // A new interpreter with the dv:: commands, the body command and (when
  // wanted) the sandbox channel; the setup script has run in it.
  void openInterp(const TclFuzzScript& setup, bool withChannel);
  void closeInterp();
  // Runs script index of script_ as a body: stops at the first command
  // that does not complete normally and returns its code.
  int runBody(int index);
  // Runs every command of script index of script_, ignoring outcomes.
  void runTopLevel(int index);
  int runCommand(const TclFuzzCommand& command);
  // Whether the command may run: object calls need a view object of at
  // most kMaxObjectRows rows, rename a view object to rename.
  bool mayRun(const TclFuzzCommand& command, int objc, Tcl_Obj* const objv[]);
  // Whether name is the command of a view object.
  bool isViewObject(Tcl_Obj* name) const;
  // The row count of the view object name, or 0 when it gives none.
  int objectRows(Tcl_Obj* name);
  // A new object (no references yet) for the word's value.
  Tcl_Obj* wordValue(const TclFuzzWord& word);
  // Counts one command against the budget; false (with an error result)
  // once it is used up.
  bool spend();
  void setLastResult(Tcl_Obj* result);

  TclFuzzSandbox* sandbox_;
  const TclFuzzScript start_;  // run at the start of every run
  bool sandboxChanged_;        // the last run may have changed files
  Tcl_Interp* interp_;
  const TclFuzzScript* script_;
  Tcl_Obj* lastResult_;  // one reference held, or null
  std::string channelName_;
  int budget_;
};

#endif  // RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_RUNNER_H
