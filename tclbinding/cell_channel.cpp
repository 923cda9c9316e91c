// The "dv" channel type (see cell_channel.h).

#include "tclbinding/cell_channel.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include "tclbinding/dv_lock.h"
#include "tclbinding/sias_strategy.h"

namespace {

// Counts channel names for the whole process; used under DvLock.
int channelCounter = 0;

SiasStrategy* StrategyOf(ClientData data) {
  return static_cast<SiasStrategy*>(data);
}

int CloseProc(ClientData data, Tcl_Interp*) {
  SiasStrategy* strategy = StrategyOf(data);
  DvLockGuard lock(strategy->interp);
  if (strategy->readyTimer != nullptr)
    Tcl_DeleteTimerHandler(strategy->readyTimer);
  strategy->channel = nullptr;  // Tcl is closing it already
  delete strategy;
  return 0;
}

int InputProc(ClientData data, char* buf, int toRead, int* errorCode) {
  SiasStrategy* strategy = StrategyOf(data);
  DvLockGuard lock(strategy->interp);
  const int n = strategy->dataRead(-1, buf, toRead);
  if (n < 0) *errorCode = EINVAL;
  return n;
}

int OutputProc(ClientData data, const char* buf, int toWrite, int* errorCode) {
  SiasStrategy* strategy = StrategyOf(data);
  DvLockGuard lock(strategy->interp);
  if (strategy->failure == 0) strategy->dataWrite(-1, buf, toWrite);
  if (strategy->failure == 0) return toWrite;
  *errorCode = EINVAL;
  return -1;
}

Tcl_WideInt WideSeekProc(ClientData data, Tcl_WideInt offset, int mode,
                         int* errorCode) {
  SiasStrategy* strategy = StrategyOf(data);
  DvLockGuard lock(strategy->interp);
  Tcl_WideInt origin = 0;
  switch (mode) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      origin = strategy->position();
      break;
    case SEEK_END:
      origin = strategy->cellSize();
      break;
    default:
      origin = -1;
  }
  // An offset that would overflow the sum lands below 0 or is refused.
  if (origin < 0 || (offset > 0 && origin > LLONG_MAX - offset) ||
      origin + offset < 0) {
    *errorCode = EINVAL;
    return -1;
  }
  strategy->setPosition(origin + offset);
  return origin + offset;
}

// Only called by a Tcl without wide seeks; positions beyond the int range
// cannot be told there.
int SeekProc(ClientData data, long offset, int mode, int* errorCode) {
  const Tcl_WideInt to = WideSeekProc(data, offset, mode, errorCode);
  if (to > INT_MAX) {
    *errorCode = EOVERFLOW;
    return -1;
  }
  return int(to);
}

// A cell can always be read and written, as a file can: while the
// channel is watched, a timer with no delay tells Tcl so at each turn of
// the event loop (Tcl calls WatchProc again after every notice, which arms
// the next one), so that file events and background copies run.
void ReadyProc(ClientData data) {
  SiasStrategy* strategy = StrategyOf(data);
  strategy->readyTimer = nullptr;
  // The handlers may close the channel: the strategy is not used after.
  if (strategy->watchMask != 0)
    Tcl_NotifyChannel(strategy->channel, strategy->watchMask);
}

void WatchProc(ClientData data, int mask) {
  SiasStrategy* strategy = StrategyOf(data);
  strategy->watchMask = mask & strategy->validMask;
  if (strategy->watchMask != 0 && strategy->readyTimer == nullptr) {
    strategy->readyTimer = Tcl_CreateTimerHandler(0, ReadyProc, strategy);
  } else if (strategy->watchMask == 0 && strategy->readyTimer != nullptr) {
    Tcl_DeleteTimerHandler(strategy->readyTimer);
    strategy->readyTimer = nullptr;
  }
}

int GetHandleProc(ClientData, int, ClientData*) { return TCL_ERROR; }

Tcl_ChannelType cellChannelType = {
    "dv",         TCL_CHANNEL_VERSION_5, CloseProc, InputProc, OutputProc,
    SeekProc,
    nullptr,  // set option
    nullptr,  // get option
    WatchProc,    GetHandleProc,
    nullptr,  // close2
    nullptr,  // block mode
    nullptr,  // flush
    nullptr,  // handler
    WideSeekProc,
    nullptr,  // thread action
    nullptr,  // truncate
};

}  // namespace

Tcl_Channel DvCreateCellChannel(Tcl_Interp* interp, SiasStrategy* strategy,
                                int mask, bool atEnd) {
  char name[24];
  std::snprintf(name, sizeof name, "dv%d", ++channelCounter);
  strategy->interp = interp;
  strategy->validMask = mask;
  strategy->watchMask = 0;
  Tcl_Channel channel =
      Tcl_CreateChannel(&cellChannelType, name, strategy, mask);
  strategy->channel = channel;
  if (atEnd) Tcl_Seek(channel, 0, SEEK_END);
  Tcl_RegisterChannel(interp, channel);
  return channel;
}
