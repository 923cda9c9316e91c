// DvWorkspace::Item: one open storage with the list of parsed paths that
// point into it.
//
// The path list is intrusive (each DvPath carries its links), so adding
// and removing a path cost O(1). Beside it, a cache maps an interpreter and
// the lower-case text of a resolved path to one such path, so that converting a
// view text that was seen before costs one hash lookup and no parse. Stale
// entries are dropped when a lookup meets them; a path leaving the list takes
// its entry with it.

#include <cstring>

#include "persist/storage_root.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/shared_state.h"
#include "tclbinding/workspace.h"

DvWorkspace::Item::Item(DvWorkspace* owner, int slot, const c4_Str& tag,
                        const c4_Str& fileName,
                        std::unique_ptr<c4_StorageRoot> storage)
    : tag_(tag),
      fileName_(fileName),
      storage_(std::move(storage)),
      paths_(nullptr),
      recent_(nullptr),
      owner_(owner),
      slot_(slot) {}

// The recent path is detached by then: releasing it touches no item.
DvWorkspace::Item::~Item() {
  detachPaths();
  storage_.reset();
  if (recent_ != nullptr) recent_->release();
}

bool DvWorkspace::Item::hasTag(const char* tag, int length) const {
  return tag_.length() == length &&
         std::memcmp(tag_.text(), tag, static_cast<size_t>(length)) == 0;
}

// The interpreter's address, then the text in lower case. The key is built
// in a buffer kept for the purpose, so that a lookup allocates nothing.
const std::string& DvWorkspace::Item::cacheKey(Tcl_Interp* interp,
                                               const char* text, int length) {
  std::string& key = keyBuffer_;
  key.assign(reinterpret_cast<const char*>(&interp), sizeof interp);
  key.append(text, static_cast<size_t>(length));
  for (size_t i = sizeof interp; i < key.size(); ++i) {
    char& ch = key[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return key;
}

void DvWorkspace::Item::addPath(DvPath* path) {
  path->prev_ = nullptr;
  path->next_ = paths_;
  if (paths_ != nullptr) paths_->prev_ = path;
  paths_ = path;
  if (slot_ == 0) path->tempSlot_ = owner_->claimTempSlot(path->text());
  if (!path->resolved() || path->text().isEmpty()) return;
  DvPath*& entry = cache_[cacheKey(path->interp(), path->text().text(),
                                   path->text().length())];
  if (entry == nullptr || entry->isStale()) entry = path;
  keepRecent(path);
}

// The reference to the path kept before goes last: releasing it may
// remove that path from this item.
void DvWorkspace::Item::keepRecent(DvPath* path) {
  if (slot_ == 0 || path->interp() != owner_->interp()) return;
  path->addRef();
  DvPath* previous = recent_;
  recent_ = path;
  if (previous != nullptr) previous->release();
}

void DvWorkspace::Item::removePath(DvPath* path) {
  if (path->prev_ != nullptr) {
    path->prev_->next_ = path->next_;
  } else {
    paths_ = path->next_;
  }
  if (path->next_ != nullptr) path->next_->prev_ = path->prev_;
  path->prev_ = path->next_ = nullptr;
  if (path->tempSlot_ >= 0) owner_->releaseTempSlot(path->tempSlot_);
  path->tempSlot_ = -1;
  auto entry = cache_.find(
      cacheKey(path->interp(), path->text().text(), path->text().length()));
  if (entry != cache_.end() && entry->second == path) cache_.erase(entry);
}

DvPath* DvWorkspace::Item::cachedPath(Tcl_Interp* interp, const char* text,
                                      int length) {
  auto entry = cache_.find(cacheKey(interp, text, length));
  if (entry == cache_.end()) return nullptr;
  if (entry->second->isStale()) {
    cache_.erase(entry);
    return nullptr;
  }
  return entry->second;
}

void DvWorkspace::Item::refreshPaths() {
  for (DvPath* path = paths_; path != nullptr; path = path->next_)
    path->emptyView();
  DvPathGeneration::advance();
}

void DvWorkspace::Item::invalidateBelow(const c4_Str& prefix) {
  c4_Str below = prefix + "!";
  int length = below.length();
  for (DvPath* path = paths_; path != nullptr; path = path->next_) {
    if (path->text().length() >= length &&
        path->text().left(length).compareNoCase(below.text()) == 0)
      path->markStale();
  }
}

// Detached paths stay alive while objects hold them, but no longer touch
// this item, its workspace or its storage. Views are emptied for every
// slot, slot 0 included, so that no view outlives its storage.
void DvWorkspace::Item::detachPaths() {
  DvPath* path = paths_;
  paths_ = nullptr;
  while (path != nullptr) {
    DvPath* next = path->next_;
    path->prev_ = path->next_ = nullptr;
    if (path->tempSlot_ >= 0) owner_->releaseTempSlot(path->tempSlot_);
    path->tempSlot_ = -1;
    path->detach();
    path = next;
  }
  cache_.clear();
}
