// dv::channel: opens a Tcl channel on one bytes cell of a row.
//
//   dv::channel path prop ?mode?    mode read (default), write or append
//
// "write" empties the cell first, "append" starts at its end. The channel
// keeps the row's storage alive until it is closed, but once the cell is
// no longer part of the storage (the storage was closed, rolled back or
// loaded anew, the view deleted, the row removed) every transfer fails:
// what was written then could never be committed.

#include <functional>

#include "core/cell_ref.h"
#include "tclbinding/cell_channel.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/path_words.h"
#include "tclbinding/shared_state.h"
#include "tclbinding/sias_strategy.h"

namespace {

const char* const kChannelModes[] = {"read", "write", "append", nullptr};
enum ChannelMode { kRead, kWrite, kAppend };

const int kModeMasks[] = {TCL_READABLE, TCL_WRITABLE,
                          TCL_READABLE | TCL_WRITABLE};

// Whether the view of the path is still the view its text names in the
// storage: false once the storage is closed (the path is detached), or when
// the text, parsed again, names another view. Texts are parsed again only
// when the path generation moved on (a storage was committed, rolled back,
// loaded, restructured, opened or closed), so most transfers cost one
// comparison.
std::function<bool()> ViewLiveness(DvWorkspace* workspace, DvPath* path) {
  const c4_Sequence* view = path->view().sequence();
  return [workspace, view, held = DvPathRef(path),
          generation = DvPathGeneration::current(), alive = true]() mutable {
    if (held->item() == nullptr) return false;
    if (alive && generation != DvPathGeneration::current()) {
      generation = DvPathGeneration::current();
      const c4_Str& text = held->text();
      int used = 0;
      DvPath* now = workspace->getPath(text.text(), text.length(), &used);
      alive = now->view().sequence() == view;
      now->release();
    }
    return alive;
  };
}

}  // namespace

int DvTcl::ChannelCmd() {
  const DvRowRef row = asRowRef(objv_[1], DvRowMode::kExistingRow);
  if (error() != TCL_OK) return error();
  DvPath* path = asPath(objv_[1]);
  const c4_Prop prop = asProperty(objv_[2], row.view);
  const int mode = objc_ > 3 ? getIndex(objv_[3], kChannelModes) : kRead;
  if (error() != TCL_OK) return error();
  // Subview cells hold the address of a sequence, not bytes.
  if (prop.typeCode() == 'V') return fail("property is a subview");

  const c4_Str& text = path->text();
  DvWorkspace::Item* item =
      workspace()->findItem(DvTagWord(text.text(), text.length()));
  if (item == nullptr) return fail("no storage with this name");
  if (mode == kWrite && !row.view.cell(row.index, prop).setBytes(c4_ByteBuf()))
    return fail("cell cannot hold bytes");

  auto* strategy = new SiasStrategy(item->storage(), row.view, prop, row.index);
  strategy->setLiveness(ViewLiveness(workspace(), path));
  Tcl_Channel channel = DvCreateCellChannel(interp(), strategy,
                                            kModeMasks[mode], mode == kAppend);
  Tcl_SetObjResult(interp(), Tcl_NewStringObj(Tcl_GetChannelName(channel), -1));
  return TCL_OK;
}
