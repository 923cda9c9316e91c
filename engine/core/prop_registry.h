// c4_PropRegistry: maps property names to small integer ids, ignoring
// ASCII letter case, so that columns are found by comparing ids.
//
// One registry serves the whole process (instance()); every operation
// runs under its POSIX mutex. Each id carries a use count (the number of
// c4_Prop objects holding it). An id whose count drops to 0 keeps its name
// until a new name needs a slot: looking the old name up again in the
// meantime brings back the same id, and a new name takes the lowest
// unused id before the table grows.
//
// Invariants: names_ and counts_ have the same length; no two names are
// equal ignoring case; index_ maps the lower-case form of every name to
// its id; unused_ holds exactly the ids whose count is 0.

#ifndef DORVANE_CORE_PROP_REGISTRY_H_
#define DORVANE_CORE_PROP_REGISTRY_H_

#include <pthread.h>

#include <cstdint>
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
  // Adds delta (+1 or -1) to an id's use count; ids outside the table
  // (kNoId, or any id after releaseAll) are ignored.
  void addUse(int id, int delta);
  // The name as first (or last re-)assigned; empty for an unknown id.
  c4_Str nameOf(int id);
  // Forgets every name. The engine never calls this; properties still
  // alive afterwards keep ids the registry no longer knows.
  void releaseAll();

 private:
  class Lock;

  int findLocked(const std::string& key) const;
  int newSlotLocked();

  const int maxIds_;
  pthread_mutex_t mutex_;
  std::vector<std::string> names_;
  std::vector<int32_t> counts_;
  std::unordered_map<std::string, int> index_;
  std::set<int> unused_;
};

#endif  // DORVANE_CORE_PROP_REGISTRY_H_
