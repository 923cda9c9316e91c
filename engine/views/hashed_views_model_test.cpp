// A seeded randomized model test of hashed views on views stored in a
// datafile: random inserts (new keys, existing keys, rows without a key),
// removals, key changes and value writes through the hashed view, with
// commits, rollbacks and reopenings in between, compared after every step
// with a map from key to value. A rollback or reopening makes the hashed
// view again on the storage's views, which must reuse the stored map.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/open_mode.h"
#include "persist/storage_root.h"
#include "testing/hashed_fixtures.h"
#include "testing/scratch_file.h"

namespace {

const c4_StringProp kK("k");
const c4_IntProp kV("v");
const c4_IntProp kH("_H");
const c4_IntProp kR("_R");

using Model = std::map<std::string, int>;

// The keys the test draws from: short ones, and long ones that differ in
// the middle only, so that they share their hash.
std::vector<std::string> keyPool() {
  std::vector<std::string> keys;
  for (int i = 0; i < 30; ++i) keys.push_back("k" + std::to_string(i));
  for (char c : {'a', 'b', 'c', 'd'}) {
    std::string key(250, 'x');
    key[125] = c;
    keys.push_back(key);
  }
  keys.push_back("");  // the key of rows inserted without one
  return keys;
}

c4_RowValue entry(const std::string& key, int value) {
  c4_RowValue row;
  row.cell(kK).setText(key.c_str());
  row.cell(kV).setInt(value);
  return row;
}

// The data view, its map and the hashed view on them, in a datafile.
class HashedStorage {
 public:
  HashedStorage() { open(); }
  ~HashedStorage() { close(); }

  c4_ViewHandle& data() { return data_; }
  c4_ViewHandle& map() { return map_; }
  c4_ViewHandle& hashed() { return hashed_; }

  bool commit() { return db_->commit(); }
  void rollback() {
    ASSERT_TRUE(db_->rollback());
    attach();
  }
  void reopen() {
    close();
    open();
  }

 private:
  void open() {
    db_ =
        std::make_unique<c4_StorageRoot>(file_.path(), c4_OpenMode::kReadWrite);
    db_->autoCommit(false);
    attach();
  }
  void attach() {
    data_ = db_->getAs("data[k:S,v:I]");
    map_ = db_->getAs("map[_H:I,_R:I]");
    hashed_ = data_.hashed(map_);
  }
  void close() {
    hashed_ = c4_ViewHandle();
    data_ = c4_ViewHandle();
    map_ = c4_ViewHandle();
    db_.reset();
  }

  ScratchFile file_;
  std::unique_ptr<c4_StorageRoot> db_;
  c4_ViewHandle data_;
  c4_ViewHandle map_;
  c4_ViewHandle hashed_;
};

// Compares the storage with the model: the same keys and values in the
// data, each found through the table at its row, the absent ones not
// found, and the map's counts of slots in use and freed right.
void expectMatches(HashedStorage& s, const Model& model,
                   const std::vector<std::string>& pool) {
  c4_ViewHandle& data = s.data();
  ASSERT_EQ(data.rowCount(), static_cast<int>(model.size()));
  std::map<std::string, int> rowOf;
  for (int r = 0; r < data.rowCount(); ++r) {
    const std::string key = data.cell(r, kK).asText();
    ASSERT_TRUE(rowOf.emplace(key, r).second) << "duplicate key " << key;
    ASSERT_EQ(model.count(key), 1u) << key;
    ASSERT_EQ(data.cell(r, kV).asInt(), model.at(key)) << key;
  }
  c4_HashViewer& viewer = hashViewerOf(s.hashed());
  for (const std::string& key : pool) {
    const auto at = rowOf.find(key);
    const int expected = at == rowOf.end() ? -1 : at->second;
    int count = -1;
    const int first = viewer.findKey(c4_RowValue::of(kK, key.c_str()), count);
    ASSERT_GE(first, 0) << key;  // narrowed, not scanned
    ASSERT_EQ(count, expected < 0 ? 0 : 1) << key;
    if (expected >= 0) {
      ASSERT_EQ(first, expected) << key;
    }
    ASSERT_EQ(s.hashed().find(c4_RowValue::of(kK, key.c_str())), expected);
  }
  const c4_ViewHandle& map = s.map();
  const int size = map.rowCount() - 1;
  int inUse = 0;
  int freed = 0;
  for (int i = 0; i < size; ++i) {
    const int row = map.cell(i, kR).asInt();
    inUse += row >= 0;
    freed += row == -1 && map.cell(i, kH).asInt() == -1;
  }
  ASSERT_EQ(inUse, data.rowCount());
  ASSERT_EQ(map.cell(size, kR).asInt(), freed);
}

}  // namespace

TEST(HashedViewsModel, FollowsChangesCommitsRollbacksAndReopenings) {
  const std::vector<std::string> pool = keyPool();
  const int shortKeys = static_cast<int>(pool.size()) - 1;  // not ""
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  HashedStorage s;
  Model model;
  Model committed;
  int committedMapRows = 0;
  int reopenings = 0;

  for (int step = 0; step < 800; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int rows = s.data().rowCount();
    const int choice = pick(100);
    if (choice < 35 || rows == 0) {
      // A row with a key of the pool, new or existing.
      const std::string key = pool[pick(shortKeys)];
      const int value = pick(1000);
      const int pos = pick(rows + 1);
      const bool isNew = model.count(key) == 0;
      ASSERT_TRUE(s.hashed().insertAt(pos, entry(key, value)));
      model[key] = value;
      if (isNew) {
        ASSERT_EQ(s.data().cell(pos, kK).asText(), key);
      }
    } else if (choice < 38) {
      // A row without the key property: the default key.
      const int value = pick(1000);
      ASSERT_TRUE(
          s.hashed().insertAt(pick(rows + 1), c4_RowValue::of(kV, value)));
      model[""] = value;
    } else if (choice < 58) {
      const int row = pick(rows);
      model.erase(s.data().cell(row, kK).asText());
      s.hashed().removeAt(row);
    } else if (choice < 78) {
      // A key cell written: another row holding that key goes.
      const int row = pick(rows);
      const std::string old = s.data().cell(row, kK).asText();
      const std::string key = pool[pick(shortKeys)];
      ASSERT_TRUE(s.hashed().cell(row, kK).setText(key.c_str()));
      const int value = model.at(old);
      model.erase(old);
      model[key] = value;
    } else if (choice < 88) {
      const int row = pick(rows);
      const int value = pick(1000);
      ASSERT_TRUE(s.hashed().cell(row, kV).setInt(value));
      model[s.data().cell(row, kK).asText()] = value;
    } else if (choice < 94) {
      ASSERT_TRUE(s.commit());
      committed = model;
      committedMapRows = s.map().rowCount();
    } else {
      if (choice < 97) {
        s.rollback();
      } else {
        s.reopen();
        ++reopenings;
      }
      model = committed;
      // A stored map fits the stored data: no rebuild.
      EXPECT_EQ(hashViewerOf(s.hashed()).stats().rebuilds,
                committedMapRows == 0 ? 1 : 0);
    }
    expectMatches(s, model, pool);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(reopenings, 5);
}
