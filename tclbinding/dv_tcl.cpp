// DvTcl: the dispatcher and the usage table of the dv:: commands.

#include "tclbinding/dv_tcl.h"

#include <new>

#include "tclbinding/dv_lock.h"

namespace {

// Each row gives the word-count bounds of one command. For example, "cursor" allows 3 to 5 words,
// so "dv::cursor create c db.v 2" has 5 words and runs, while a sixth word fails with the row's
// text.
struct Usage {
  const char* word;
  int minWords;  // command word included
  int maxWords;  // 0: no maximum
  const char* text;
};

// Indexed by command id.
const Usage kUsage[DvTcl::kCommandCount] = {
    {"get", 2, 0, "get cursor ?prop ...?"},
    {"set", 3, 0, "set cursor prop ?value prop value ...?"},
    {"cursor", 3, 5, "cursor option cursorname ?...?"},
    {"row", 2, 0, "row option ?cursor ...?"},
    {"view", 2, 0, "view option view ?arg?"},
    {"file", 2, 6, "file option ?tag ...?"},
    {"loop", 3, 7, "loop cursor ?path first limit incr? {cmds}"},
    {"select", 2, 0, "select path ?...?"},
    {"channel", 3, 4, "channel path prop ?mode?"},
    {"foreach", 4, 6,
     "foreach {var prop ?var prop ...?} path ?first? ?limit? body"},
};

// The arguments and error of a call, restored when a nested call of the
// same command returns.
struct SavedCall {
  int objc;
  Tcl_Obj* const* objv;
  int error;
};

}  // namespace

DvTcl::DvTcl(DvWorkspace* workspace, Tcl_Interp* interp, int id)
    : DvCmdBase(interp, workspace),
      id_(id),
      objc_(0),
      objv_(nullptr),
      token_(nullptr) {}

const char* DvTcl::commandWord(int id) { return kUsage[id].word; }

// The dispatcher saves the outer call's arguments and error and installs this call's. It checks
// the word count, then runs the command under DvLock. On every path it restores the saved state
// before returning the code.
int DvTcl::Dispatcher(ClientData data, Tcl_Interp* interp, int objc,
                      Tcl_Obj* const objv[]) {
  DvTcl* self = static_cast<DvTcl*>(data);
  // The client data was made for one interpreter, so a call from any other interpreter is refused
  // before any state is touched.
  if (self == nullptr || interp != self->interp()) {
    Tcl_SetResult(interp,
                  const_cast<char*>("Initialization error in dispatcher"),
                  TCL_STATIC);
    return TCL_ERROR;
  }
  // This must be saved before objc_ and objv_ are overwritten, so that a dv::loop body running
  // this same command hands the outer call its own words back.
  SavedCall saved = {self->objc_, self->objv_, self->error()};
  self->setError(TCL_OK);
  self->objc_ = objc;
  self->objv_ = objv;
  const Usage& usage = kUsage[self->id_];
  int code;
  // A wrong word count fails before DvLock is taken or any operation runs.
  if (objc < usage.minWords || (usage.maxWords > 0 && objc > usage.maxWords)) {
    code = self->usageError();
  } else {
    DvLockGuard lock(interp);
    // An allocation the engine cannot make ends the command, not the
    // process: the engine undoes the change it could not finish.
    try {
      code = self->execute();
    } catch (const std::bad_alloc&) {
      code = self->outOfMemory();
    }
  }
  self->objc_ = saved.objc;
  self->objv_ = saved.objv;
  self->setError(saved.error);
  return code;
}

void DvTcl::CommandDeleted(ClientData data) {
  // Clearing the token makes token() report that Tcl no longer has the command.
  static_cast<DvTcl*>(data)->token_ = nullptr;
}

int DvTcl::usageError() {
  message_ = c4_Str("wrong # args: should be \"dv::") + kUsage[id_].text + "\"";
  return fail(message_.text());
}

int DvTcl::checkMaxWords(int maxWords, const char* form) {
  // Within the limit, this returns the code already recorded, so a caller can return it directly.
  if (maxWords == 0 || objc_ <= maxWords) return error();
  message_ = c4_Str("wrong # args: should be \"dv::") + form + "\"";
  return fail(message_.text());
}

int DvTcl::execute() {
  switch (id_) {
    case kGet:
      return GetCmd();
    case kSet:
      return SetCmd();
    case kCursor:
      return CursorCmd();
    case kRow:
      return RowCmd();
    case kView:
      return ViewCmd();
    case kFile:
      return FileCmd();
    case kLoop:
      return LoopCmd();
    case kSelect:
      return SelectCmd();
    case kChannel:
      return ChannelCmd();
    case kForeach:
      return ForeachCmd();
  }
  // Only an id outside the enum reaches this line.
  return fail("Initialization error in dispatcher");
}
