// c4_PropRegistry: maps property names to small integer ids, ignoring
// ASCII letter case, so that columns are found by comparing ids.
//
// One registry serves the whole process (instance()). Each id carries a
// use count (the number of c4_Prop objects holding it). An id whose count
// drops to 0 keeps its name until a new name needs a slot: looking the old
// name up again in the meantime brings back the same id, and a new name
// takes the lowest unused id before the table grows.
//
// Locking. Names, the name index and the set of unused ids are guarded by
// the registry's POSIX mutex. Use counts are atomic: a count moves between
// two positive values without the lock (copying or dropping a property
// whose id other properties also hold), and goes to or from 0 only under
// the lock, together with the change of the unused set. Since copying a
// property needs a live property holding the id, a count at 0 is never
// raised without the lock, so an id cannot be handed to a new name while
// any property holds it. Counts live in fixed chunks that never move, so
// lock-free updates are safe while the table grows.
//
// Invariants (under the lock): names_ has slots() entries; no two names
// are equal ignoring case; index_ maps the lower-case form of every name
// to its id; unused_ holds exactly the ids below slots() whose count is 0.

#ifndef DORVANE_CORE_PROP_REGISTRY_H_
#define DORVANE_CORE_PROP_REGISTRY_H_

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/str.h"

class c4_PropRegistry {
 public:
  // Ids are 16-bit signed, so at most this many names exist at once.
  static constexpr int kMaxIds = 32768;
  // Returned by assign() when every id is held by a different name.
  static constexpr int kNoId = -1;

  // The process-wide registry, created on first use and never destroyed
  // (properties in static objects may outlive any destruction order).
  static c4_PropRegistry& instance();

  explicit c4_PropRegistry(int maxIds = kMaxIds);
  ~c4_PropRegistry();
  c4_PropRegistry(const c4_PropRegistry&) = delete;
  c4_PropRegistry& operator=(const c4_PropRegistry&) = delete;

  // The id for a name, with one use added; kNoId when the table is full.
  int assign(const char* name);
  // Adds delta to an id's use count (a count never goes below 0); ids
  // outside the table (kNoId, or any id after releaseAll) are ignored.
  void addUse(int id, int delta);
  // The name as first (or last re-)assigned; empty for an unknown id.
  c4_Str nameOf(int id);
  // The id's current use count; 0 for an id outside the table.
  int useCount(int id) const;
  // Forgets every name. The engine never calls this; properties still
  // alive afterwards keep ids the registry no longer knows.
  void releaseAll();

 private:
  class Lock;
  using Count = std::atomic<int32_t>;
  static constexpr int kChunkBits = 8;
  static constexpr int kChunkSize = 1 << kChunkBits;

  // The count of an id below slots().
  Count& countOf(int id) const {
    return chunks_[static_cast<size_t>(id >> kChunkBits)]
                  [id & (kChunkSize - 1)];
  }
  bool inTable(int id) const {
    return id >= 0 && id < slots_.load(std::memory_order_acquire);
  }
  // Lock-free change of a count that stays positive; false when the
  // change would start or end at 0 (the caller then takes the lock).
  static bool tryAddPositive(Count& count, int delta);
  void addUseLocked(int id, int delta);
  int findLocked(const std::string& key) const;
  int newSlotLocked();

  const int maxIds_;
  pthread_mutex_t mutex_;
  std::vector<std::string> names_;
  std::unique_ptr<std::unique_ptr<Count[]>[]> chunks_;  // allocated as needed
  std::atomic<int> slots_;  // ids handed out so far (names_.size())
  std::unordered_map<std::string, int> index_;
  std::set<int> unused_;
};

#endif  // DORVANE_CORE_PROP_REGISTRY_H_
