// DvWorkspace: storages in slots, the path cache front end and the
// temporary rows; see workspace.h.

#include "tclbinding/workspace.h"

#include <cstdio>

#include "core/row_value.h"
#include "persist/storage_root.h"
#include "tclbinding/cursor_type.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/exit_status.h"
#include "tclbinding/path_words.h"
#include "tclbinding/shared_state.h"

namespace {

// The layout of the in-memory storage: the view "_" whose rows each hold
// one temporary row as subview "_".
constexpr const char* kTempLayout = "_[_[]]";
constexpr const char* kTempView = "_";
// Path texts of temporary rows begin with this prefix and the slot number.
constexpr const char* kTempPrefix = "._!";
constexpr int kTempPrefixLength = 3;

}  // namespace

DvWorkspace::DvWorkspace(Tcl_Interp* interp)
    : interp_(interp), tempSlots_(kInitialTempSlots, 0) {
  Item* memory = addItem(c4_Str(), c4_Str(), c4_OpenMode::kReadOnly, false);
  memory->storage().getAs(kTempLayout);
  tempView().setRowCount(tempSlotCount());
}

DvWorkspace::~DvWorkspace() {
  deleteCommands();
  while (Item* item = nextToClose()) closeAtEnd(item);
}

// The last item in slot order that keeps no other storage's commits
// aside, so that those storages close first and their automatic commits
// still reach it; logs never form a cycle, so only items kept by
// storages of other interpreters are left to close in slot order.
DvWorkspace::Item* DvWorkspace::nextToClose() const {
  Item* last = nullptr;
  for (int slot = itemCount() - 1; slot >= 0; --slot) {
    Item* item = items_[static_cast<size_t>(slot)];
    if (item == nullptr) continue;
    if (!item->storage().keepsAside()) return item;
    if (last == nullptr) last = item;
  }
  return last;
}

void DvWorkspace::closeAtEnd(Item* item) {
  if (!item->storage().commitBeforeClose()) {
    DvExitStatus::commitLost(item->tag(), item->fileName(),
                             item->storage().systemError());
    item->storage().autoCommit(false);
  }
  closeItem(item);
}

DvWorkspace* DvWorkspace::of(Tcl_Interp* interp) {
  if (interp == nullptr) return nullptr;
  return static_cast<DvWorkspace*>(
      Tcl_GetAssocData(interp, kAssocKey, nullptr));
}

void DvWorkspace::addCommand(std::unique_ptr<DvTcl> command) {
  commands_.push_back(std::move(command));
}

// The Tcl commands go with their objects, so that no command is left
// pointing at a deleted object when the workspace goes before its
// interpreter (the exit handler). Commands already deleted by Tcl (the
// interpreter is being deleted, or a script deleted one) have cleared
// their token.
void DvWorkspace::deleteCommands() {
  for (auto& command : commands_) {
    if (command->token() != nullptr)
      Tcl_DeleteCommandFromToken(interp_, command->token());
  }
  commands_.clear();
}

// --- Storages ---

DvWorkspace::Item* DvWorkspace::findItem(const char* tag, int length) const {
  for (Item* item : items_) {
    if (item != nullptr && item->hasTag(tag, length)) return item;
  }
  return DvShared::find(tag, length);
}

DvWorkspace::Item* DvWorkspace::nthItem(int slot) const {
  if (slot < 0 || slot >= itemCount()) return nullptr;
  return items_[static_cast<size_t>(slot)];
}

DvWorkspace::Item* DvWorkspace::addItem(const c4_Str& tag,
                                        const c4_Str& fileName,
                                        c4_OpenMode mode, bool shared,
                                        OpenRefusal* refusal) {
  if (Item* found = findItem(tag)) return found;
  size_t slot = 0;
  while (slot < items_.size() && items_[slot] != nullptr) ++slot;
  DvPathGeneration::advance();
  std::unique_ptr<c4_StorageRoot> storage;
  if (fileName.isEmpty()) {
    storage.reset(new c4_StorageRoot());
  } else {
    storage.reset(new c4_StorageRoot(fileName.text(), mode));
    const c4_StorageRoot::Problem problem = storage->problem();
    if (!storage->hasFile() || problem != c4_StorageRoot::kNoProblem) {
      if (refusal != nullptr) {
        refusal->problem = problem;
        refusal->systemError = storage->systemError();
      }
      return nullptr;
    }
  }
  Item* item =
      new Item(this, static_cast<int>(slot), tag, fileName, std::move(storage));
  if (slot == items_.size()) {
    items_.push_back(item);
  } else {
    items_[slot] = item;
  }
  if (shared) DvShared::add(item);
  return item;
}

// The item may belong to another workspace (a shared storage closed from
// another interpreter); its slot is freed in its owner's array.
bool DvWorkspace::closeItem(Item* item) {
  if (!item->storage().commitBeforeClose()) return false;
  // Storages whose commits it keeps aside keep their content in memory.
  item->storage().detachAsideUsers();
  item->detachPaths();
  DvPathGeneration::advance();
  DvWorkspace* owner = item->owner();
  size_t slot = static_cast<size_t>(item->slot());
  if (slot < owner->items_.size() && owner->items_[slot] == item)
    owner->items_[slot] = nullptr;
  DvShared::remove(item);
  delete item;
  return true;
}

// --- Paths ---

DvPath* DvWorkspace::getPath(const char* text, int length, int* used) {
  Item* item = length > 0 ? findItem(text, DvTagLength(text, length)) : nullptr;
  DvPath* path;
  if (item != nullptr) {
    if (DvPath* cached = cachedPath(*item, text, length, used)) {
      cached->addRef();
      return cached;
    }
    path = new DvPath(interp_, c4_Str(text, length));
    *used = path->parse(*this);
    path->trimTo(*used);
  } else {
    path = new DvPath(interp_, newTempPath());
    path->parse(*this);
    *used = 0;
  }
  if (path->item() != nullptr) path->item()->addPath(path);
  return path;
}

// A cursor text is a view text, a separator and a row number ("db.v!3").
// Parsing it walks the view text exactly as parsing the view text alone
// does and stops before the number, so a cached path of the view text
// serves it as well. The view text must end in a word character (the
// separator then ends its last word), and must not be a bare tag, after
// which the next word is a view name rather than a row. No cached text
// has that shape itself (its parse would have stopped before the number),
// so the view text is looked up first.
DvPath* DvWorkspace::cachedPath(Item& item, const char* text, int length,
                                int* used) {
  int digits = length;
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9')
    --digits;
  int separator = digits - 1;
  if (digits < length && separator >= 1 &&
      !DvIsWordChar(static_cast<unsigned char>(text[separator])) &&
      DvIsWordChar(static_cast<unsigned char>(text[separator - 1]))) {
    DvPath* view = item.cachedPath(interp_, text, separator);
    if (view != nullptr && !view->isStorageRoot()) {
      *used = digits;
      return view;
    }
  }
  DvPath* whole = item.cachedPath(interp_, text, length);
  if (whole != nullptr) *used = length;
  return whole;
}

void DvWorkspace::invalidateBelow(const DvPath& path) {
  if (path.item() != nullptr) path.item()->invalidateBelow(path.text());
}

Tcl_Obj* DvWorkspace::newCursor() {
  int used = 0;
  return DvCursorType::newObject(getPath("", 0, &used), 0);
}

// --- Temporary rows ---

c4_ViewHandle DvWorkspace::tempView() const {
  return items_[0]->storage().view(kTempView);
}

c4_Str DvWorkspace::newTempPath() {
  size_t slot = 1;
  while (slot < tempSlots_.size() && tempSlots_[slot] > 0) ++slot;
  if (slot >= tempSlots_.size()) tempSlots_.resize(2 * slot + 1, 0);
  resetTempRow(static_cast<int>(slot));
  char text[32];
  std::snprintf(text, sizeof text, "._!%d._", static_cast<int>(slot));
  return c4_Str(text);
}

// Replacing the row gives it a new subview without the columns and values
// an earlier temporary row of this slot left. The view "_" is first made
// as long as there are slots, in case a script shortened it.
void DvWorkspace::resetTempRow(int slot) {
  c4_ViewHandle view = tempView();
  if (view.rowCount() < tempSlotCount()) view.setRowCount(tempSlotCount());
  view.removeAt(slot);
  view.insertAt(slot, c4_RowValue());
}

int DvWorkspace::claimTempSlot(const c4_Str& text) {
  if (text.length() <= kTempPrefixLength ||
      text.left(kTempPrefixLength) != kTempPrefix)
    return -1;
  DvWordReader reader(text.text() + kTempPrefixLength,
                      text.length() - kTempPrefixLength);
  if (!reader.atDigit()) return -1;
  int slot = reader.nextNumber();
  if (slot >= tempSlotCount()) return -1;
  ++tempSlots_[static_cast<size_t>(slot)];
  return slot;
}

void DvWorkspace::releaseTempSlot(int slot) {
  if (slot < 0 || slot >= tempSlotCount()) return;
  int& uses = tempSlots_[static_cast<size_t>(slot)];
  if (uses > 0) --uses;
}
