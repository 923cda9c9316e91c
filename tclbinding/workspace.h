// DvWorkspace: one interpreter's registry of open storages.
//
// Scripts name storages by tags ("exe", "db"). The workspace keeps each
// open storage as an Item in a slot; slot 0 is the workspace's own
// in-memory storage with the empty tag, which holds the temporary rows.
// Storages opened with "-shared" are also listed process-wide (DvShared),
// so every interpreter finds them by tag. The workspace also owns the
// command objects of the dv:: commands and is deleted, closing every
// storage (with automatic commit where it is on), when its interpreter is
// deleted or the process exits. A commit that fails then has no script to
// report to: it is reported on standard error and makes the process's
// exit status non-zero (DvExitStatus).
//
// Temporary rows. The in-memory storage holds a view "_" whose row N has a
// subview property "_"; the temporary row of slot N is row 0 of that
// subview, path text "._!N._", cursor text "._!N._!0". The view "_" has as
// many rows as there are temporary slots. A slot is in use while any path
// carries its text (counted, since a temporary cursor parsed again from
// its text makes a second path with the same text); a slot handed out
// again gets a fresh, empty row.
//
// Everything here runs under DvLock.

#ifndef RIZERIZU_TCLBINDING_WORKSPACE_H
#define RIZERIZU_TCLBINDING_WORKSPACE_H

#include <tcl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/str.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"
class DvPath;
class DvTcl;

class DvWorkspace {
 public:
  class Item;

  // The association under which an interpreter keeps its workspace.
  static constexpr const char* kAssocKey = "zu4rez";
  static constexpr int kInitialTempSlots = 16;

  explicit DvWorkspace(Tcl_Interp* interp);
  ~DvWorkspace();
  DvWorkspace(const DvWorkspace&) = delete;
  DvWorkspace& operator=(const DvWorkspace&) = delete;

  // The interpreter's workspace, or null.
  static DvWorkspace* of(Tcl_Interp* interp);

  Tcl_Interp* interp() const { return interp_; }

  // --- Storages ---

  // The first item in slot order whose tag equals tag exactly, else the
  // first shared item with that tag, else null.
  Item* findItem(const char* tag, int length) const;
  Item* findItem(const c4_Str& tag) const {
    return findItem(tag.text(), tag.length());
  }
  // Why addItem opened nothing: the storage's problem and the error code
  // behind it (see c4_StorageRoot).
  struct OpenRefusal {
    c4_StorageRoot::Problem problem = c4_StorageRoot::kNoProblem;
    int systemError = 0;
  };
  // Opens a storage under tag in the lowest free slot: on the file in the
  // given mode, or in memory when
  // fileName is empty. An item with that tag already found is returned
  // unchanged. Null, with *refusal (when given) filled in, when the file
  // cannot be opened or locked or is damaged.
  Item* addItem(const c4_Str& tag, const c4_Str& fileName, c4_OpenMode mode,
                bool shared, OpenRefusal* refusal = nullptr);
  // Closes and deletes the item: its paths are detached, its slot freed,
  // and its storage destroyed; storages that keep their commits in it
  // (dv::file aside) let go of it, keeping their content in memory. The
  // automatic commit, when on, is made first: when it fails the item stays open
  // and false is returned.
  bool closeItem(Item* item);
  // Number of slots, empty ones included.
  int itemCount() const { return static_cast<int>(items_.size()); }
  Item* nthItem(int slot) const;

  // --- Paths ---

  // The path for the text: a cached path of the named storage whose text
  // equals the whole text ignoring case (*used = length), or, for a
  // cursor text such as "db.v!3", equals the text before its row number
  // (*used = where the number starts), or a new one parsed from the text
  // (*used = characters parsed). A tag that names no storage gives a fresh
  // temporary row (*used = 0). The caller owns one reference.
  DvPath* getPath(const char* text, int length, int* used);
  // The path text of a fresh temporary row, "._!N._".
  c4_Str newTempPath();
  // Marks stale every path of the path's storage below a row of its view
  // (rows were inserted or removed there).
  void invalidateBelow(const DvPath& path);
  // A new cursor object (no string form yet) on row 0 of a fresh
  // temporary row.
  Tcl_Obj* newCursor();

  // --- Commands and temporary slots ---

  // Takes ownership of a command object.
  void addCommand(std::unique_ptr<DvTcl> command);
  // Number of temporary slots (rows of the view "_").
  int tempSlotCount() const { return static_cast<int>(tempSlots_.size()); }
  // Counts a path of slot 0's storage as a use of the temporary slot its
  // text names ("._!N..."); returns that slot, or -1 when it names none.
  int claimTempSlot(const c4_Str& text);
  // Ends a use counted by claimTempSlot.
  void releaseTempSlot(int slot);

 private:
  // The cached path of item that serves the text, or null; sets *used as
  // getPath does.
  DvPath* cachedPath(Item& item, const char* text, int length, int* used);
  // The view "_" of the in-memory storage.
  c4_ViewHandle tempView() const;
  // Gives the temporary row of slot a fresh, empty subview.
  void resetTempRow(int slot);
  void deleteCommands();
  // Closes the item at the end of the workspace; a failed automatic
  // commit is reported on standard error (there is no script to tell)
  // and the storage closed all the same.
  void closeAtEnd(Item* item);
  // The item the workspace closes next when it ends, or null.
  Item* nextToClose() const;

  Tcl_Interp* interp_;
  std::vector<Item*> items_;  // owned; a null entry is an empty slot
  // Paths carrying each temporary slot's text; slot 0 is never handed out.
  std::vector<int> tempSlots_;
  std::vector<std::unique_ptr<DvTcl>> commands_;
};

// One open storage.
class DvWorkspace::Item {
 public:
  Item(DvWorkspace* owner, int slot, const c4_Str& tag, const c4_Str& fileName,
       std::unique_ptr<c4_StorageRoot> storage);
  // Detaches the remaining paths and destroys the storage.
  ~Item();
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  const c4_Str& tag() const { return tag_; }
  bool hasTag(const char* tag, int length) const;
  // The file name in the system's encoding; empty in memory.
  const c4_Str& fileName() const { return fileName_; }
  c4_StorageRoot& storage() { return *storage_; }
  DvWorkspace* owner() const { return owner_; }
  int slot() const { return slot_; }

  // Path list. A registered path that resolved is offered by the cache
  // under its interpreter and its text, ignoring case, until it goes stale
  // or away. (A shared storage has paths of several interpreters; each
  // uses its own.) The item itself holds the path it cached last, so that
  // cursor texts made afresh for each call ("db.v!$i") find it even when
  // no object holds it in between.
  void addPath(DvPath* path);
  void removePath(DvPath* path);
  // A path of this item made by interp that is not stale and whose text
  // equals the text ignoring case, or null.
  DvPath* cachedPath(Tcl_Interp* interp, const char* text, int length);
  // Empties the view of every path and advances the path generation.
  void refreshPaths();
  // Marks stale every path whose text begins with prefix + "!".
  void invalidateBelow(const c4_Str& prefix);
  // Detaches every path (the item is closing).
  void detachPaths();

 private:
  const std::string& cacheKey(Tcl_Interp* interp, const char* text, int length);
  void keepRecent(DvPath* path);

  c4_Str tag_;
  c4_Str fileName_;
  std::unique_ptr<c4_StorageRoot> storage_;
  DvPath* paths_;  // head of the intrusive list
  std::unordered_map<std::string, DvPath*> cache_;
  std::string keyBuffer_;  // scratch for cacheKey
  // One reference to the path cached last, or null. Only paths of the
  // owning interpreter are kept (another interpreter may go first), and
  // none of the in-memory storage of slot 0, whose paths hold temporary
  // slots.
  DvPath* recent_;
  DvWorkspace* owner_;
  int slot_;
};

#endif
