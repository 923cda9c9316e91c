// DvPath: a parsed path text such as "db.people!3.pets" and the view it
// resolves to.
//
// A path text is a storage tag, a top-level view name, then any number of
// row numbers and subview property names (see parse()). A path never ends
// in a row number: the row of a cursor is kept beside its path (the
// dvCursor object type). Paths are shared and reference counted: every
// cursor object converted from the same view text ("db.people"), or from
// a cursor text on it ("db.people!3"), shares one path, which the
// workspace caches per storage (DvWorkspace::getPath).
//
// A path is registered in the path list of the storage item its tag named
// until its last reference goes. It is stale, and is parsed again before
// use by whoever holds it, when
//   - the path generation has moved on since it was made (a storage was
//     opened or closed, or this storage was committed, rolled back or
//     restructured),
//   - rows were inserted into or removed from a view above it
//     (markStale, from DvWorkspace::invalidateBelow),
//   - its storage was closed (detach): its text is then "?", its view
//     empty, and it no longer belongs to any item,
//   - or it did not resolve: a row part that is no number ("db.v!x",
//     "db.v!1e9"), a name after a row that is no property of the
//     view ("db.v!0.nosuch!0"), or a subview of a row that does not exist
//     ("db.v!9.sub" on a shorter view). Such a path keeps its whole text
//     and has an empty view, so it names no row; it is never handed out by the
//     cache, so it cannot stand in for the good path "db.v", and a cursor
//     holding it parses its text again at each use, so the text means what
//     it says once the row exists.
//
// All of this runs under DvLock.

#ifndef RIZERIZU_TCLBINDING_DV_PATH_H
#define RIZERIZU_TCLBINDING_DV_PATH_H

#include <tcl.h>

#include <utility>

#include "core/str.h"
#include "core/view_handle.h"
#include "tclbinding/workspace.h"

class DvPath {
 public:
  // A path with the given text, resolved by parse(); one reference.
  DvPath(Tcl_Interp* interp, const c4_Str& text);
  DvPath(const DvPath&) = delete;
  DvPath& operator=(const DvPath&) = delete;

  void addRef() { ++refCount_; }
  // Drops a reference; the last one unregisters the path from its item
  // (unless detached) and deletes it.
  void release();

  // Resolves the text against the workspace's storages and sets the view
  // and the item. Returns the number of characters of the text used.
  int parse(DvWorkspace& workspace);
  // Cuts the text after what parse() used, without trailing separators,
  // so that "db.v!3" keeps "db.v" and the row number is left to the
  // cursor.
  void trimTo(int used);

  const c4_Str& text() const { return text_; }
  const c4_ViewHandle& view() const { return view_; }
  // The interpreter whose workspace made the path.
  Tcl_Interp* interp() const { return interp_; }
  // The storage item the path is registered with; null once detached.
  DvWorkspace::Item* item() const { return item_; }
  // The path's storage was closed.
  bool detached() const { return detached_; }
  // The path resolved: every row part was a number of an existing row.
  bool resolved() const { return resolved_; }
  // The path is a bare tag: its view is the storage's root view, whose one
  // row holds the top-level views and must stay the only row.
  bool isStorageRoot() const { return storageRoot_; }

  bool isStale() const;
  void markStale() { invalidated_ = true; }
  // Drops the view for an empty one (the storage's paths are refreshed).
  void emptyView();
  // The storage closed: text "?", empty view, no item.
  void detach();

  // Number of parses since the process started (a debugging counter: a
  // loop over a view parses its path once). Read through a linked Tcl
  // variable, hence the address.
  static long* parseCounter();

 private:
  friend class DvWorkspace::Item;  // keeps its intrusive path list

  ~DvPath() = default;
  // Marks the path as not resolving (empty view); returns used.
  int unresolve(int used);

  int refCount_;
  Tcl_Interp* interp_;
  DvWorkspace::Item* item_;
  c4_ViewHandle view_;
  c4_Str text_;
  long generation_;
  bool invalidated_;
  bool detached_;
  bool resolved_;
  bool storageRoot_;
  // The temporary slot this path counts as a use of, or -1.
  int tempSlot_;
  // Links of the item's path list.
  DvPath* prev_;
  DvPath* next_;
};

// One reference to a path, held for as long as the object lives.
class DvPathRef {
 public:
  DvPathRef() : path_(nullptr) {}
  explicit DvPathRef(DvPath* path) : path_(path) {
    if (path_ != nullptr) path_->addRef();
  }
  DvPathRef(const DvPathRef& other) : DvPathRef(other.path_) {}
  DvPathRef& operator=(const DvPathRef& other) {
    DvPathRef copy(other);
    std::swap(path_, copy.path_);
    return *this;
  }
  ~DvPathRef() {
    if (path_ != nullptr) path_->release();
  }
  DvPath* get() const { return path_; }
  DvPath* operator->() const { return path_; }

 private:
  DvPath* path_;
};

#endif
