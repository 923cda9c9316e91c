// Reflected channels: `rechan command mode` creates a channel of the type
// "rechan" whose operations are calls of a Tcl command prefix in the
// creating interpreter:
//   prefix read name n            -> at most n bytes, empty at end of data
//   prefix write name bytes       -> how many bytes were taken
//   prefix seek name offset whence -> the new position
//   prefix close name             -> ignored
// Script errors and results of the wrong kind never propagate through the
// channel; they fail the operation with EBADF.

#include "services/rechan_command.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace {

// Events are delivered from a timer, as the channel has no descriptor to
// watch.
const int kNotifyDelayMs = 5;

// Channels are named rechan1, rechan2, ... across all interpreters.
int channelCounter = 0;

struct ReflectedChannel {
  Tcl_Channel channel = nullptr;
  int mode = 0;     // TCL_READABLE and/or TCL_WRITABLE, as created
  int pending = 0;  // events to report at the next notification
  Tcl_Interp *interp = nullptr;
  Tcl_Obj *command = nullptr;
  Tcl_Obj *seekWord = nullptr;
  Tcl_Obj *readWord = nullptr;
  Tcl_Obj *writeWord = nullptr;
  Tcl_Obj *name = nullptr;
  Tcl_TimerToken timer = nullptr;
};

Tcl_Obj *Held(Tcl_Obj *obj) {
  Tcl_IncrRefCount(obj);
  return obj;
}

// Evaluates the prefix with `words` appended. On success `*result` holds a
// reference to the call's result, which the caller releases. The
// interpreter's own result is left as it was.
bool CallPrefix(ReflectedChannel *rc, Tcl_Obj *op, Tcl_Obj *extra1,
                Tcl_Obj *extra2, Tcl_Obj **result) {
  if (Tcl_InterpDeleted(rc->interp)) return false;
  Tcl_Obj *call = Held(Tcl_DuplicateObj(rc->command));
  Tcl_ListObjAppendElement(nullptr, call, op);
  Tcl_ListObjAppendElement(nullptr, call, rc->name);
  if (extra1 != nullptr) Tcl_ListObjAppendElement(nullptr, call, extra1);
  if (extra2 != nullptr) Tcl_ListObjAppendElement(nullptr, call, extra2);

  Tcl_Preserve(rc->interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(rc->interp, TCL_OK);
  int code = Tcl_EvalObjEx(rc->interp, call, TCL_EVAL_DIRECT | TCL_EVAL_GLOBAL);
  if (code == TCL_OK && result != nullptr)
    *result = Held(Tcl_GetObjResult(rc->interp));
  Tcl_RestoreInterpState(rc->interp, saved);
  Tcl_Release(rc->interp);
  Tcl_DecrRefCount(call);
  return code == TCL_OK;
}

int Failed(int *errorCodePtr) {
  *errorCodePtr = EBADF;
  return -1;
}

int InputProc(ClientData data, char *buffer, int toRead, int *errorCodePtr) {
  auto *rc = static_cast<ReflectedChannel *>(data);
  if (!(rc->mode & TCL_READABLE)) return Failed(errorCodePtr);
  Tcl_Obj *result;
  if (!CallPrefix(rc, rc->readWord, Tcl_NewIntObj(toRead), nullptr, &result)) {
    return Failed(errorCodePtr);
  }
  int length;
  unsigned char *bytes = Tcl_GetByteArrayFromObj(result, &length);
  if (length > toRead) {
    Tcl_DecrRefCount(result);
    return Failed(errorCodePtr);
  }
  if (length > 0) {
    std::memcpy(buffer, bytes, length);
  } else {
    rc->pending &= ~TCL_READABLE;
  }
  Tcl_DecrRefCount(result);
  return length;
}

int OutputProc(ClientData data, const char *buffer, int toWrite,
               int *errorCodePtr) {
  auto *rc = static_cast<ReflectedChannel *>(data);
  if (!(rc->mode & TCL_WRITABLE)) return Failed(errorCodePtr);
  Tcl_Obj *bytes = Tcl_NewByteArrayObj(
      reinterpret_cast<const unsigned char *>(buffer), toWrite);
  Tcl_Obj *result;
  if (!CallPrefix(rc, rc->writeWord, bytes, nullptr, &result))
    return Failed(errorCodePtr);
  int taken;
  bool valid = Tcl_GetIntFromObj(nullptr, result, &taken) == TCL_OK &&
               taken >= 0 && taken <= toWrite;
  Tcl_DecrRefCount(result);
  if (!valid) return Failed(errorCodePtr);
  rc->pending = rc->mode;
  return taken;
}

int SeekProc(ClientData data, long offset, int whence, int *errorCodePtr) {
  auto *rc = static_cast<ReflectedChannel *>(data);
  Tcl_Obj *result;
  if (!CallPrefix(rc, rc->seekWord, Tcl_NewLongObj(offset),
                  Tcl_NewIntObj(whence), &result)) {
    return Failed(errorCodePtr);
  }
  int position;
  bool valid = Tcl_GetIntFromObj(nullptr, result, &position) == TCL_OK;
  Tcl_DecrRefCount(result);
  if (!valid) return Failed(errorCodePtr);
  rc->pending = rc->mode;
  if (position < 0) *errorCodePtr = EBADF;
  return position;
}

void DeliverEvents(ClientData data) {
  auto *rc = static_cast<ReflectedChannel *>(data);
  rc->timer = nullptr;
  Tcl_NotifyChannel(rc->channel, rc->pending);
}

void WatchProc(ClientData data, int mask) {
  auto *rc = static_cast<ReflectedChannel *>(data);
  if (mask == 0) {
    if (rc->timer != nullptr) Tcl_DeleteTimerHandler(rc->timer);
    rc->timer = nullptr;
    return;
  }
  rc->pending = mask & rc->mode;
  if (rc->pending != 0 && rc->timer == nullptr) {
    rc->timer = Tcl_CreateTimerHandler(kNotifyDelayMs, DeliverEvents, rc);
  }
}

int CloseProc(ClientData data, Tcl_Interp *) {
  auto *rc = static_cast<ReflectedChannel *>(data);
  CallPrefix(rc, Tcl_NewStringObj("close", -1), nullptr, nullptr, nullptr);
  if (rc->timer != nullptr) Tcl_DeleteTimerHandler(rc->timer);
  for (Tcl_Obj *held :
       {rc->command, rc->seekWord, rc->readWord, rc->writeWord, rc->name}) {
    Tcl_DecrRefCount(held);
  }
  delete rc;
  return 0;
}

int BlockModeProc(ClientData, int) { return 0; }

// The channel has no operating-system handle.
int GetHandleProc(ClientData, int, ClientData *) { return TCL_ERROR; }

Tcl_ChannelType rechanType = {
    "rechan",      TCL_CHANNEL_VERSION_2, CloseProc, InputProc, OutputProc,
    SeekProc,
    nullptr,  // set option
    nullptr,  // get option
    WatchProc,     GetHandleProc,
    nullptr,  // close2
    BlockModeProc,
    nullptr,  // flush
    nullptr,  // handler
    nullptr,  // wide seek
    nullptr,  // thread action
    nullptr,  // truncate
};

int RechanCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
  if (objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "command mode");
    return TCL_ERROR;
  }
  int words, mode;
  if (Tcl_ListObjLength(interp, objv[1], &words) != TCL_OK) return TCL_ERROR;
  if (Tcl_GetIntFromObj(interp, objv[2], &mode) != TCL_OK) return TCL_ERROR;

  auto *rc = new ReflectedChannel;
  rc->mode = mode;
  rc->interp = interp;
  rc->command = Held(objv[1]);
  rc->seekWord = Held(Tcl_NewStringObj("seek", -1));
  rc->readWord = Held(Tcl_NewStringObj("read", -1));
  rc->writeWord = Held(Tcl_NewStringObj("write", -1));
  rc->name = Held(Tcl_ObjPrintf("rechan%d", ++channelCounter));

  rc->channel =
      Tcl_CreateChannel(&rechanType, Tcl_GetString(rc->name), rc, mode);
  Tcl_RegisterChannel(interp, rc->channel);
  Tcl_SetChannelOption(interp, rc->channel, "-buffering", "none");
  Tcl_SetChannelOption(interp, rc->channel, "-blocking", "0");
  Tcl_SetObjResult(interp, rc->name);
  return TCL_OK;
}

}  // namespace

extern "C" int Rechan_Init(Tcl_Interp *interp) {
  if (Tcl_PkgRequire(interp, "Tcl", "8.4", 0) == nullptr) return TCL_ERROR;
  Tcl_CreateObjCommand(interp, "rechan", RechanCmd, nullptr, nullptr);
  return Tcl_PkgProvide(interp, "rechan", "1.0");
}
