// dv::file load and dv::file save: whole datafiles through Tcl channels.
//
//   dv::file load tag channel   replaces the storage's content by the
//                               datafile read from the channel
//   dv::file save tag channel   writes the storage to the channel as one
//                               datafile
//
// Both switch the channel to binary translation and leave it open; a
// channel in non-blocking mode is made to block while the datafile passes,
// so that a load waits for all of it and a save for its last byte. load
// reads only the datafile's own bytes, so whatever follows it stays in the
// channel; when nothing could be loaded (the channel ended early, failed,
// or held no datafile) the storage is left as it was. save reports a
// channel that failed to take the bytes, with the system's reason in
// errorCode.
//
// A channel may run scripts while it moves bytes (a reflected channel), and
// those may change or close the storage. The storage is therefore held by a
// handle of its own for the whole transfer, the channel is held open by a
// reference of its own, and a save to any channel but Tcl's own on files,
// pipes, terminals and sockets is first made in memory, so that no script
// runs while the storage is being walked. The walk only reads, so a
// storage saved into a cell of itself is saved as it was before.

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/stream.h"
#include "persist/storage_root.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/tcl_stream.h"

namespace {

// Collects what a save writes, to be passed on once the walk is done.
class MemoryStream : public c4_Stream {
 public:
  int read(void*, int) override { return 0; }
  bool write(const void* buf, int len) override {
    const uint8_t* bytes = static_cast<const uint8_t*>(buf);
    bytes_.insert(bytes_.end(), bytes, bytes + len);
    return true;
  }
  bool passOn(c4_Stream& target) const {
    return bytes_.empty() || target.write(bytes_.data(), int(bytes_.size()));
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Only Tcl's own channels on files, pipes, terminals and sockets, with
// nothing stacked on them, are sure to run no scripts.
bool MayRunScripts(Tcl_Channel channel) {
  if (Tcl_GetStackedChannel(channel) != nullptr) return true;
  const char* type = Tcl_GetChannelType(channel)->typeName;
  for (const char* system : {"file", "pipe", "tty", "serial", "tcp"}) {
    if (std::strcmp(type, system) == 0) return false;
  }
  return true;
}

// Holds a channel for the life of the object: a reference of its own, so
// that a script closing it meanwhile leaves it open until the transfer is
// done, and blocking mode, so that a load waits for the whole datafile and
// a save for its last byte. Then the channel is put back in the mode it
// was in and the reference dropped.
class TransferHold {
 public:
  explicit TransferHold(Tcl_Channel channel) : channel_(channel) {
    Tcl_RegisterChannel(nullptr, channel);
    Tcl_DString mode;
    Tcl_DStringInit(&mode);
    Tcl_GetChannelOption(nullptr, channel, "-blocking", &mode);
    wasBlocking_ = std::strcmp(Tcl_DStringValue(&mode), "0") != 0;
    Tcl_DStringFree(&mode);
    if (!wasBlocking_) Tcl_SetChannelOption(nullptr, channel, "-blocking", "1");
  }
  ~TransferHold() {
    if (!wasBlocking_)
      Tcl_SetChannelOption(nullptr, channel_, "-blocking", "0");
    Tcl_UnregisterChannel(nullptr, channel_);
  }
  TransferHold(const TransferHold&) = delete;
  TransferHold& operator=(const TransferHold&) = delete;

 private:
  Tcl_Channel channel_;
  bool wasBlocking_;
};

}  // namespace

// The channel named by the fourth word, when it is open in the direction
// given by mask; null, with message as the error, otherwise.
Tcl_Channel DvTcl::transferChannel(int mask, const char* message) {
  if (objc_ < 4) {
    fail("wrong # args: should be \"dv::file load|save tag channel\"");
    return nullptr;
  }
  int modes = 0;
  Tcl_Channel channel =
      Tcl_GetChannel(interp(), Tcl_GetString(objv_[3]), &modes);
  if (channel == nullptr || (modes & mask) == 0) {
    fail(message);
    return nullptr;
  }
  // Tcl's own message stands when the option cannot be set.
  if (Tcl_SetChannelOption(interp(), channel, "-translation", "binary") !=
      TCL_OK) {
    fail();
    return nullptr;
  }
  return channel;
}

int DvTcl::fileLoad(DvWorkspace::Item* item) {
  Tcl_Channel channel =
      transferChannel(TCL_READABLE, "load from channel failed");
  if (channel == nullptr) return error();
  item->refreshPaths();
  c4_StorageRoot storage = item->storage();
  TransferHold hold(channel);
  c4_TclStream stream(channel);
  if (!storage.loadFrom(stream)) return fail("load error");
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}

int DvTcl::fileSave(DvWorkspace::Item* item) {
  Tcl_Channel channel = transferChannel(TCL_WRITABLE, "save to channel failed");
  if (channel == nullptr) return error();
  const c4_StorageRoot storage = item->storage();
  TransferHold hold(channel);
  c4_TclStream stream(channel);
  bool saved;
  if (MayRunScripts(channel)) {
    MemoryStream memory;
    saved = storage.saveTo(memory) && memory.passOn(stream);
  } else {
    saved = storage.saveTo(stream);
  }
  if (!saved || Tcl_Flush(channel) != TCL_OK)
    return failSystem("save to channel failed", Tcl_GetErrno());
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}
