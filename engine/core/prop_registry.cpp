// c4_PropRegistry: the process-wide table of property names and ids.

#include "core/prop_registry.h"

#include "core/text_compare.h"

namespace {

// Names compare ignoring ASCII case, so they are indexed by this form.
std::string lowerKey(const char* name) {
  std::string key(name ? name : "");
  for (char& c : key) c = static_cast<char>(c4_lowerAscii(c));
  return key;
}

}  // namespace

// Holds the registry mutex for one scope.
class c4_PropRegistry::Lock {
 public:
  explicit Lock(pthread_mutex_t& mutex) : mutex_(mutex) {
    pthread_mutex_lock(&mutex_);
  }
  ~Lock() { pthread_mutex_unlock(&mutex_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  pthread_mutex_t& mutex_;
};

c4_PropRegistry& c4_PropRegistry::instance() {
  // Initialisation of a function-local static is thread-safe, so the
  // registry and its lock are created exactly once, before first use.
  static c4_PropRegistry* registry = new c4_PropRegistry();
  return *registry;
}

c4_PropRegistry::c4_PropRegistry(int maxIds) : maxIds_(maxIds) {
  pthread_mutex_init(&mutex_, nullptr);
}

c4_PropRegistry::~c4_PropRegistry() { pthread_mutex_destroy(&mutex_); }

int c4_PropRegistry::findLocked(const std::string& key) const {
  const auto hit = index_.find(key);
  return hit == index_.end() ? kNoId : hit->second;
}

// A slot for a new name: the lowest unused id, else a new id at the end.
int c4_PropRegistry::newSlotLocked() {
  if (!unused_.empty()) {
    const int id = *unused_.begin();
    index_.erase(lowerKey(names_[id].c_str()));
    return id;
  }
  if (static_cast<int>(names_.size()) >= maxIds_) return kNoId;
  names_.emplace_back();
  counts_.push_back(0);
  unused_.insert(static_cast<int>(names_.size()) - 1);
  return static_cast<int>(names_.size()) - 1;
}

int c4_PropRegistry::assign(const char* name) {
  const std::string key = lowerKey(name);
  Lock lock(mutex_);
  int id = findLocked(key);
  if (id == kNoId) {
    id = newSlotLocked();
    if (id == kNoId) return kNoId;
    names_[id] = name ? name : "";
    index_[key] = id;
  }
  if (counts_[id]++ == 0) unused_.erase(id);
  return id;
}

void c4_PropRegistry::addUse(int id, int delta) {
  Lock lock(mutex_);
  if (id < 0 || id >= static_cast<int>(counts_.size())) return;
  const bool wasUnused = counts_[id] == 0;
  counts_[id] += delta;
  if (counts_[id] < 0) counts_[id] = 0;  // an unbalanced release
  if (counts_[id] == 0) {
    unused_.insert(id);
  } else if (wasUnused) {
    unused_.erase(id);
  }
}

c4_Str c4_PropRegistry::nameOf(int id) {
  Lock lock(mutex_);
  if (id < 0 || id >= static_cast<int>(names_.size())) return c4_Str();
  return c4_Str(names_[id].data(), static_cast<int>(names_[id].size()));
}

void c4_PropRegistry::releaseAll() {
  Lock lock(mutex_);
  names_.clear();
  counts_.clear();
  index_.clear();
  unused_.clear();
}
