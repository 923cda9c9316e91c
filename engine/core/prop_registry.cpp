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

c4_PropRegistry::c4_PropRegistry(int maxIds)
    : maxIds_(maxIds < 0         ? 0
              : maxIds > kMaxIds ? kMaxIds
                                 : maxIds),
      chunks_(new std::unique_ptr<Count[]>[(maxIds_ + kChunkSize - 1) /
                                           kChunkSize]),
      slots_(0) {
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
  const int id = static_cast<int>(names_.size());
  if (id >= maxIds_) return kNoId;
  std::unique_ptr<Count[]>& chunk =
      chunks_[static_cast<size_t>(id >> kChunkBits)];
  if (!chunk) chunk.reset(new Count[kChunkSize]());
  countOf(id).store(0, std::memory_order_relaxed);
  names_.emplace_back();
  unused_.insert(id);
  // Publishes the chunk before any lock-free user can see the id.
  slots_.store(id + 1, std::memory_order_release);
  return id;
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
  addUseLocked(id, 1);
  return id;
}

bool c4_PropRegistry::tryAddPositive(Count& count, int delta) {
  int32_t now = count.load(std::memory_order_relaxed);
  while (now > 0 && now + delta > 0) {
    if (count.compare_exchange_weak(now, now + delta,
                                    std::memory_order_relaxed))
      return true;
  }
  return false;
}

void c4_PropRegistry::addUse(int id, int delta) {
  if (delta == 0 || !inTable(id)) return;
  if (tryAddPositive(countOf(id), delta)) return;
  Lock lock(mutex_);
  if (id < static_cast<int>(names_.size())) addUseLocked(id, delta);
}

// Changes that start or end at 0 happen only here, under the lock, so the
// unused set follows the counts exactly. Lock-free changes may run at the
// same time but never touch a count at 0 or bring one there.
void c4_PropRegistry::addUseLocked(int id, int delta) {
  Count& count = countOf(id);
  int32_t now = count.load(std::memory_order_relaxed);
  int32_t next = 0;
  do {
    next = now + delta < 0 ? 0 : now + delta;  // an unbalanced release
  } while (!count.compare_exchange_weak(now, next, std::memory_order_relaxed));
  if (now == 0 && next > 0) {
    unused_.erase(id);
  } else if (now > 0 && next == 0) {
    unused_.insert(id);
  }
}

int c4_PropRegistry::useCount(int id) const {
  return inTable(id) ? countOf(id).load(std::memory_order_relaxed) : 0;
}

c4_Str c4_PropRegistry::nameOf(int id) {
  Lock lock(mutex_);
  if (id < 0 || id >= static_cast<int>(names_.size())) return c4_Str();
  return c4_Str(names_[id].data(), static_cast<int>(names_[id].size()));
}

void c4_PropRegistry::releaseAll() {
  Lock lock(mutex_);
  for (int id = 0; id < static_cast<int>(names_.size()); ++id)
    countOf(id).store(0, std::memory_order_relaxed);
  slots_.store(0, std::memory_order_release);
  names_.clear();
  index_.clear();
  unused_.clear();
}
