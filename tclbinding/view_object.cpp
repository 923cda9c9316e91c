// DvView: making view objects, their dispatcher with its option table,
// and the arguments their options share.

#include "tclbinding/view_object.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "tclbinding/dv_lock.h"
#include "tclbinding/int_range.h"
#include "tclbinding/workspace.h"

namespace {

const char* const kNoCommand = "cannot create a command in this interpreter";

// The automatic names: "view" and this counter, shared by every
// interpreter of the process.
std::atomic<unsigned long> nameCounter{0};

// A row of the option table; the counts include the command word and the option, so "close" takes
// exactly 2 words.
struct Option {
  const char* word;
  int minWords;  // command word and option included
  int maxWords;  // 0: no maximum
  const char* usage;
};

// The order must match kOptions and kOptionWords: the index getIndex returns picks both the table
// row and the switch case in run.
enum OptionId {
  kClose,
  kDelete,
  kExists,
  kFind,
  kGet,
  kProperties,
  kInsert,
  kOpen,
  kSearch,
  kSelect,
  kSet,
  kSize,
  kLoop,
  kView,
  kInfo,
  kOptionCount
};

const Option kOptions[kOptionCount] = {
    {"close", 2, 2, "close"},
    {"delete", 3, 4, "delete cursor ?cursor2?"},
    {"exists", 3, 0, "exists cursor ?prop ...?"},
    {"find", 2, 0, "find ?prop value ...?"},
    {"get", 3, 0, "get cursor ?prop ...?"},
    {"properties", 2, 2, "properties"},
    {"insert", 3, 0, "insert cursor ?prop ...?"},
    {"open", 4, 4, "open cursor prop"},
    {"search", 4, 4, "search prop value"},
    {"select", 2, 0, "select ?..?"},
    {"set", 3, 0, "set cursor prop ?value prop value ...?"},
    {"size", 2, 3, "size ?newsize?"},
    {"loop", 3, 0, "loop cursor ?first? ?limit? ?step? body"},
    {"view", 3, 0, "view option ?args?"},
    {"info", 2, 2, "info"},
};

// Null-terminated for getIndex, in OptionId order.
const char* const kOptionWords[] = {"close",  "delete",     "exists", "find",
                                    "get",    "properties", "insert", "open",
                                    "search", "select",     "set",    "size",
                                    "loop",   "view",       "info",   nullptr};

// The arguments and error of a call, restored when a nested call of the
// same object (from a loop body) returns.
struct SavedCall {
  int objc;
  Tcl_Obj* const* objv;
  int error;
};

}  // namespace

DvView::DvView(Tcl_Interp* interp, const c4_ViewHandle& view)
    : DvCmdBase(interp, DvWorkspace::of(interp)),
      cmdToken_(nullptr),
      view_(view),
      objc_(0),
      objv_(nullptr) {}

c4_Str DvView::create(Tcl_Interp* interp, const c4_ViewHandle& view,
                      const char* name, DvPath* origin) {
  // The origin is added only once make succeeded; a null result leaves nothing to clean up.
  DvView* object = make(interp, view, name);
  if (object == nullptr) return c4_Str();
  if (origin != nullptr) object->origins_.emplace_back(origin);
  return object->cmdName_;
}

DvView* DvView::make(Tcl_Interp* interp, const c4_ViewHandle& view,
                     const char* name) {
  DvView* object = new DvView(interp, view);
  // A null or empty name takes the automatic name.
  if (name != nullptr && name[0] != 0) {
    object->cmdName_ = name;
  } else {
    char text[32];
    // The atomic post-increment gives each object its own number, starting from "view0".
    std::snprintf(text, sizeof text, "view%lu", nameCounter++);
    object->cmdName_ = text;
  }
  // DeleteProc is registered here, so removing the command by any means releases the object.
  object->cmdToken_ = Tcl_CreateObjCommand(interp, object->cmdName_.text(),
                                           Dispatcher, object, DeleteProc);
  // No command refers to the object yet, so it is deleted at once instead of through FreeProc.
  if (object->cmdToken_ == nullptr) {  // the interpreter is being deleted
    delete object;
    return nullptr;
  }
  return object;
}

DvView* DvView::objectNamed(Tcl_Obj* name) const {
  Tcl_CmdInfo info;
  // Only commands whose procedure is Dispatcher count, so a word naming any other command, or
  // none, gives null.
  if (Tcl_GetCommandInfo(interp(), Tcl_GetString(name), &info) &&
      info.objProc == Dispatcher && info.objClientData != nullptr) {
    DvView* object = static_cast<DvView*>(info.objClientData);
    if (object->interp() == interp()) return object;
  }
  return nullptr;
}

bool DvView::storageClosed() const {
  // A single detached origin is enough to close the object.
  for (const DvPathRef& origin : origins_)
    if (origin->detached()) return true;
  return false;
}

int DvView::Dispatcher(ClientData data, Tcl_Interp* interp, int objc,
                       Tcl_Obj* const objv[]) {
  DvView* self = static_cast<DvView*>(data);
  if (self == nullptr || interp != self->interp()) {
    Tcl_SetResult(interp,
                  const_cast<char*>("Initialization error in dispatcher"),
                  TCL_STATIC);
    return TCL_ERROR;
  }
  // If a loop body deletes this command, Tcl_Preserve defers FreeProc until the Tcl_Release below,
  // so run never uses a freed object.
  Tcl_Preserve(self);
  // A nested call of the same object replaces objc_, objv_ and the error; restoring them lets the
  // outer call carry on with its own arguments.
  SavedCall saved = {self->objc_, self->objv_, self->error()};
  // Cleared so that a failure recorded earlier cannot end this call.
  self->setError(TCL_OK);
  self->objc_ = objc;
  self->objv_ = objv;
  int code;
  {
    // The lock covers only run; the fields are restored after it is released.
    DvLockGuard lock(interp);
    // An allocation the engine cannot make ends the command, not the
    // process: the engine undoes the change it could not finish.
    try {
      code = self->run();
    } catch (const std::bad_alloc&) {
      code = self->outOfMemory();
    }
  }
  self->objc_ = saved.objc;
  self->objv_ = saved.objv;
  self->setError(saved.error);
  Tcl_Release(self);
  return code;
}

void DvView::DeleteProc(ClientData data) {
  DvView* self = static_cast<DvView*>(data);
  // The command is already gone, so the token is cleared before the free is deferred to the last
  // Tcl_Release.
  self->cmdToken_ = nullptr;
  Tcl_EventuallyFree(self, FreeProc);
}

// Dropping the view may free engine structures: that happens under the
// lock, as every other use of the engine.
void DvView::FreeProc(char* data) {
  // There is no interpreter here, so the lock is taken without one.
  DvLockGuard lock(nullptr);
  delete reinterpret_cast<DvView*>(data);
}

int DvView::usageError(const char* form, const char* usage) {
  // The text is kept in message_ so it stays valid after fail returns; for example, "wrong # args:
  // should be "view0 view restrict cursor first count"".
  message_ = c4_Str("wrong # args: should be \"") + Tcl_GetString(objv_[0]) +
             " " + form + usage + "\"";
  return fail(message_.text());
}

int DvView::run() {
  if (objc_ < 2) return usageError("", "option ?args?");
  int id = getIndex(objv_[1], kOptionWords);
  if (error() != TCL_OK) return error();
  const Option& option = kOptions[id];
  // A maxWords of 0 leaves the count unbounded.
  if (objc_ < option.minWords ||
      (option.maxWords > 0 && objc_ > option.maxWords))
    return usageError("", option.usage);
  // close is still allowed after the storage is closed, so the object can always be dropped.
  if (id != kClose && storageClosed())
    return fail("the storage of this view is closed");
  switch (id) {
    case kClose:
      return closeOption();
    case kDelete:
      return deleteOption();
    case kExists:
      return existsOption();
    case kFind:
      return findOption();
    case kGet:
      return getOption();
    case kProperties:
    case kInfo:
      return propertiesOption();
    case kInsert:
      return insertOption();
    case kOpen:
      return openOption();
    case kSearch:
      return searchOption();
    case kSelect:
      return selectOption();
    case kSet:
      return setOption();
    case kSize:
      return sizeOption();
    case kLoop:
      return loopOption();
    default:
      return viewOption();
  }
}

// A word that is neither an integer nor "end" counts as -1, which fails
// either check with the check's own message.
int DvView::rowArgument(Tcl_Obj* word, RowCheck check) {
  const int rows = view_.rowCount();
  int32_t row = -1;
  if (std::strcmp(Tcl_GetString(word), "end") == 0) {
    // With 20 rows, "end" is 19 for an existing row and 20 for an insert position.
    row = check == RowCheck::kExisting ? rows - 1 : rows;
  } else if (DvGetInt32(nullptr, word, &row) != TCL_OK) {
    row = -1;
  }
  if (check == RowCheck::kExisting) {
    if (row < 0 || row >= rows) fail("view index is out of range");
  } else if (row > rows) {
    fail("view index is too large");
  } else if (row < 0) {
    fail("view index is negative");
  }
  // The row is returned even when its check failed; callers test error() before using it.
  return row;
}

// The property is copied before its value is converted: the same word may
// serve as property and value.
bool DvView::pairsRow(int first, c4_RowValue* row) {
  // An odd number of words fails before any value is set; with first 3, objc_ 5 pairs up.
  if ((objc_ - first) % 2 != 0) {
    fail("bad args: must be prop value pairs");
    return false;
  }
  // The loop stops at the first conversion error, leaving the row partly filled.
  for (int i = first; i + 1 < objc_ && error() == TCL_OK; i += 2) {
    c4_Prop prop = asProperty(objv_[i], view_);
    setValue(*row, prop, objv_[i + 1]);
  }
  return error() == TCL_OK;
}

c4_ViewHandle DvView::propertyList(int first) {
  c4_ViewHandle props;
  // Properties are added in word order; the list has no rows.
  for (int i = first; i < objc_; ++i)
    props.addProperty(asProperty(objv_[i], view_));
  return props;
}

const c4_Prop* DvView::subviewProperty(Tcl_Obj* word) {
  const c4_Prop& prop = asProperty(word, view_);
  // Only subview properties, whose type code is 'V', pass.
  if (prop.typeCode() == 'V') return &prop;
  fail("bad property: must be a view");
  return nullptr;
}

int DvView::newObject(const c4_ViewHandle& view, const DvView* other) {
  DvView* made = make(interp(), view, "");
  // The new object takes this object's origins and the other view's, so closing any of their
  // storages disables it.
  if (made == nullptr) return fail(kNoCommand);
  made->origins_ = origins_;
  if (other != nullptr)
    made->origins_.insert(made->origins_.end(), other->origins_.begin(),
                          other->origins_.end());
  const c4_Str& name = made->cmdName_;
  Tcl_SetObjResult(interp(), Tcl_NewStringObj(name.text(), name.length()));
  return TCL_OK;
}
