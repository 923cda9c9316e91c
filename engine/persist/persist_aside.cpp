// c4_Persist's commit-aside operations: attaching and letting go of a log,
// committing into it, and taking its structure when loading (see
// persist.h and aside/aside_log.h).

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/handler_seq.h"
#include "core/strategy.h"
#include "persist/aside/aside_log.h"
#include "persist/commit/save_walk.h"
#include "core/stream.h"
#include "persist/persist.h"
#include "persist/storage_root.h"

namespace {

// Takes every byte and keeps none: saving a storage to it reads every
// column once.
class DiscardStream : public c4_Stream {
 public:
  int read(void*, int) override { return 0; }
  bool write(const void*, int) override { return true; }
};

}  // namespace

bool c4_Persist::setAside(const c4_StorageRoot& other) {
  c4_Persist* target = other.persist();
  if (!strategy_->isValid() || target == nullptr) return false;
  // Acyclic by construction, so the chain of logs ends.
  for (c4_Persist* p = target; p != nullptr;
       p = p->aside_ ? p->aside_->target() : nullptr) {
    if (p == this) return false;
  }
  aside_ = std::make_unique<c4_AsideLog>(this, other);
  rollback(false);
  return true;
}

void c4_Persist::detachAside() {
  if (!aside_) return;
  DiscardStream discard;
  saveToStream(discard, *root_);
  aside_.reset();
}

void c4_Persist::addAsideUser(c4_AsideLog* log) { asideUsers_.push_back(log); }

void c4_Persist::removeAsideUser(c4_AsideLog* log) {
  asideUsers_.erase(std::remove(asideUsers_.begin(), asideUsers_.end(), log),
                    asideUsers_.end());
}

bool c4_Persist::takeAsideStructure() {
  c4_ByteBuf bytes;
  int32_t base = -1;
  if (!aside_->latestStructure(bytes, &base) || base != rootPosition_)
    return false;
  structureBytes_ = bytes;
  return true;
}

// Bytes that could not be read (lost reads) are zeros: storing them in
// the log would make the loss permanent.
bool c4_Persist::commitAside() {
  if (strategy_->lostReads != 0) {
    strategy_->failure = EIO;
    return false;
  }
  if (mode_ == c4_OpenMode::kReadWrite) root_->detachFromStorage(false);
  c4_SaveWalk walk(*strategy_, false, mode_, nullptr, aside_.get());
  walk.commitAside(*root_, rootPosition_, structureBytes_);
  return strategy_->failure == 0;
}
