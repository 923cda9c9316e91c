// Running fuzz scripts of dv:: commands in fresh interpreters (see
// tcl_fuzz_runner.h).

#include "tclbinding/fuzz/tcl_fuzz_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tclbinding/fuzz/tcl_fuzz_channels.h"
#include "tclbinding/package_init.h"
#include "tclbinding/view_object.h"

namespace {

// Fuzz scripts name their nested scripts through words of the form "::fuzz::body N" (see
// wordValue), and evaluating such a word runs script N through BodyCommand.
const char kBodyCommand[] = "::fuzz::body";

// Written into sandbox file 0 once; every run starts with copies of it.
const char kFixtureScript[] =
    "file open f @0\n"
    "view layout f.v {name age:I {kids {k n:I}} b:B}\n"
    "view layout f.w {key:I val d:D}\n"
    "set f.v!0 name ann age 7 b abc\n"
    "set f.v!1 name bob age 300\n"
    "set f.v!0.kids!0 k x n 1\n"
    "set f.v!0.kids!1 k y n -2\n"
    "set f.w!0 key 1 val one d 0.5\n"
    "set f.w!1 key 2 val two d -1e300\n"
    "file commit f\n"
    "file close f\n";

// Run at the start of every run: the in-memory storage db, with every
// type, a subview, a cursor variable and a view object vo1 on db.v.
const char kStartScript[] =
    "file open db\n"
    "view layout db.v {name age:I {kids {k n:I}} b:B d:D f:F l:L}\n"
    "set db.v!0 name ann age 7 b xyz d 1.5 f 2.5 l -9\n"
    "set db.v!1 name bob age 65536\n"
    "set db.v!2 name cy age -1\n"
    "set db.v!0.kids!0 k x n 1\n"
    "set db.v!0.kids!1 k y n 2\n"
    "cursor create c db.v 1\n"
    "view open db.v vo1\n";

// With DV_FUZZ_TRACE set in the environment, every command and its
// outcome are printed to stderr: what a finding's script really did.
bool Tracing() {
  // Read once per process, on the first call; later changes to the environment have no effect.
  static const bool tracing = std::getenv("DV_FUZZ_TRACE") != nullptr;
  return tracing;
}

// Each word is printed in braces after "%", then the Tcl return code and the result text on the
// next line.
void Trace(int objc, Tcl_Obj* const objv[], int code, Tcl_Obj* result) {
  std::string line = "%";
  for (int i = 0; i < objc; ++i)
    line += std::string(" {") + Tcl_GetString(objv[i]) + "}";
  std::fprintf(stderr, "%s\n  -> %d {%s}\n", line.c_str(), code,
               Tcl_GetString(result));
}

TclFuzzScript ScriptOf(const char* text) {
  return TclFuzzScript(reinterpret_cast<const uint8_t*>(text),
                       std::strlen(text));
}

}  // namespace

// The fixture script runs in an interpreter of its own, which is then deleted, and file 0 is read
// back as the fixture. sandboxChanged_ starts true, so the first run() resets the sandbox.
TclFuzzRunner::TclFuzzRunner(TclFuzzSandbox* sandbox)
    : sandbox_(sandbox),
      start_(ScriptOf(kStartScript)),
      sandboxChanged_(true),
      interp_(nullptr),
      script_(nullptr),
      lastResult_(nullptr),
      budget_(0) {
  sandbox_->reset();
  openInterp(ScriptOf(kFixtureScript), false);
  closeInterp();
  sandbox_->setFixture(sandbox_->read(0));
}

// The sandbox is reset only after a script that named files, since only those can change it. A
// sandbox channel is opened only for scripts that name one. The start script spends its own budget
// in openInterp, and the budget is then refilled for script 0.
void TclFuzzRunner::run(const TclFuzzScript& script) {
  // File names reach the commands only through file words.
  if (sandboxChanged_) sandbox_->reset();
  sandboxChanged_ = script.namesFiles();
  openInterp(start_, script.namesChannel());
  script_ = &script;
  budget_ = kCommandBudget;
  runTopLevel(0);
  closeInterp();
}

void TclFuzzRunner::openInterp(const TclFuzzScript& setup, bool withChannel) {
  interp_ = Tcl_CreateInterp();
  DvPackageInit(interp_);
  Tcl_CreateObjCommand(interp_, kBodyCommand, BodyCommand, this, nullptr);
  // The command keeps a pointer to channelName_ rather than a copy, so it sees the name set just
  // below and in each later openInterp.
  TclFuzzAddChannelCommand(interp_, &channelName_);
  Tcl_Channel channel =
      withChannel ? Tcl_OpenFileChannel(
                        interp_, sandbox_->channelFile().c_str(), "w+", 0644)
                  : nullptr;
  channelName_ = channel != nullptr ? Tcl_GetChannelName(channel) : "nochannel";
  // Tcl_OpenFileChannel does not register the channel, and without this step the script could not
  // find it by name.
  if (channel != nullptr) Tcl_RegisterChannel(interp_, channel);
  script_ = &setup;
  budget_ = kCommandBudget;
  runTopLevel(0);
}

void TclFuzzRunner::closeInterp() {
  // The last result may hold a cursor, whose release needs the workspace.
  setLastResult(nullptr);
  Tcl_DeleteInterp(interp_);
  interp_ = nullptr;
  script_ = nullptr;
}

int TclFuzzRunner::BodyCommand(ClientData data, Tcl_Interp* interp, int objc,
                               Tcl_Obj* const objv[]) {
  TclFuzzRunner* runner = static_cast<TclFuzzRunner*>(data);
  int index = -1;
  if (objc != 2 || Tcl_GetIntFromObj(interp, objv[1], &index) != TCL_OK)
    return TCL_ERROR;
  // Each body entry costs budget, so nested bodies cannot run without limit. An index with no
  // script behaves as an empty body.
  if (!runner->spend()) return TCL_ERROR;
  if (index < 0 || index >= runner->script_->scriptCount()) return TCL_OK;
  return runner->runBody(index);
}

int TclFuzzRunner::runBody(int index) {
  // Stops at the first code other than TCL_OK and returns it, so break, continue and errors reach
  // the command that ran the body.
  for (const TclFuzzCommand& command : script_->script(index)) {
    const int code = runCommand(command);
    if (code != TCL_OK) return code;
  }
  return TCL_OK;
}

void TclFuzzRunner::runTopLevel(int index) {
  // Codes are ignored at the top level, so an error does not end the script; only the budget does.
  for (const TclFuzzCommand& command : script_->script(index)) {
    if (budget_ <= 0) return;
    runCommand(command);
  }
}

int TclFuzzRunner::runCommand(const TclFuzzCommand& command) {
  if (!spend()) return TCL_ERROR;
  const int objc = static_cast<int>(command.words.size());
  Tcl_Obj* objv[TclFuzzScript::kMaxWords];
  // wordValue may return a new object or one shared with a variable or with lastResult_, so each
  // word is held until after the trace.
  for (int i = 0; i < objc; ++i) {
    objv[i] = wordValue(command.words[i]);
    Tcl_IncrRefCount(objv[i]);
  }
  const int code = mayRun(command, objc, objv)
                       ? Tcl_EvalObjv(interp_, objc, objv, 0)
                       : TCL_ERROR;
  // Kept after every command, refused ones included, so a later result word sees this outcome.
  setLastResult(Tcl_GetObjResult(interp_));
  if (Tracing()) Trace(objc, objv, code, lastResult_);
  for (int i = 0; i < objc; ++i) Tcl_DecrRefCount(objv[i]);
  return code;
}

bool TclFuzzRunner::mayRun(const TclFuzzCommand& command, int objc,
                           Tcl_Obj* const objv[]) {
  bool allowed = true;
  if (command.objectCall) {
    // Object calls run only on view objects with at most kMaxObjectRows rows. rename is allowed
    // only when its first argument is a view object.
    allowed = isViewObject(objv[0]) && objectRows(objv[0]) <= kMaxObjectRows;
  } else if (command.words[0].text == "rename") {
    allowed = objc > 1 && isViewObject(objv[1]);
  }
  if (!allowed)
    Tcl_SetObjResult(interp_, Tcl_NewStringObj("not run by the fuzzer", -1));
  return allowed;
}

bool TclFuzzRunner::isViewObject(Tcl_Obj* name) const {
  Tcl_CmdInfo info;
  return Tcl_GetCommandInfo(interp_, Tcl_GetString(name), &info) &&
         info.objProc == DvView::Dispatcher;
}

// Runs "name size" outside the budget. A failure, or a result that is not an integer, counts as 0
// rows.
int TclFuzzRunner::objectRows(Tcl_Obj* name) {
  Tcl_Obj* words[2] = {name, Tcl_NewStringObj("size", -1)};
  Tcl_IncrRefCount(words[1]);
  int rows = 0;
  if (Tcl_EvalObjv(interp_, 2, words, 0) != TCL_OK ||
      Tcl_GetIntFromObj(nullptr, Tcl_GetObjResult(interp_), &rows) != TCL_OK)
    rows = 0;
  Tcl_DecrRefCount(words[1]);
  return rows;
}

Tcl_Obj* TclFuzzRunner::wordValue(const TclFuzzWord& word) {
  switch (word.kind) {
    case TclFuzzWord::kVariable: {
      // Flags 0 read the variable in the current scope. An unset variable gives an empty object.
      Tcl_Obj* value = Tcl_GetVar2Ex(interp_, word.text.c_str(), nullptr, 0);
      return value != nullptr ? value : Tcl_NewObj();
    }
    case TclFuzzWord::kResult:
      return lastResult_ != nullptr ? lastResult_ : Tcl_NewObj();
    case TclFuzzWord::kFile:
      return Tcl_NewStringObj(sandbox_->file(word.index).c_str(), -1);
    case TclFuzzWord::kChannel:
      return Tcl_NewStringObj(channelName_.c_str(), -1);
    case TclFuzzWord::kBody:
      return Tcl_ObjPrintf("%s %d", kBodyCommand, word.index);
    case TclFuzzWord::kText:
      break;
  }
  return Tcl_NewStringObj(word.text.data(), static_cast<int>(word.text.size()));
}

// The top level and every body draw on one budget, so commands nested in bodies also count toward
// kCommandBudget.
bool TclFuzzRunner::spend() {
  if (budget_ <= 0) {
    Tcl_SetObjResult(interp_,
                     Tcl_NewStringObj("fuzz command budget used up", -1));
    return false;
  }
  --budget_;
  return true;
}

void TclFuzzRunner::setLastResult(Tcl_Obj* result) {
  // The new result is held before the old one is released, so passing in the object already held
  // does not free it.
  if (result != nullptr) Tcl_IncrRefCount(result);
  if (lastResult_ != nullptr) Tcl_DecrRefCount(lastResult_);
  lastResult_ = result;
}
