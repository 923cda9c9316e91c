// Seeded randomized model tests of blocked, ordered and indexed views kept
// in a datafile: random inserts, removals, cell and row writes through
// the views, compared with a plain model after every step, with commits,
// rollbacks and reopenings of the datafile in between (the views are made
// again on the views of the reloaded storage each time).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/open_mode.h"
#include "persist/storage_root.h"
#include "testing/organised_view_fixtures.h"
#include "testing/scratch_file.h"
#include "testing/view_fixtures.h"

namespace {

const c4_IntProp kN("n");
const c4_StringProp kT("t");
const c4_IntProp kK("k");
const c4_IntProp kV("v");
const c4_IntProp kSlot("slot");

// A datafile with the model's views, and what its last commit holds.
// After every storage step the test makes its organised view again; it
// lets go of the old one first, which holds the old storage open.
template <typename Model>
class StoredModel {
 public:
  explicit StoredModel(const char* layout) {
    open();
    db_->setStructure(layout);
    EXPECT_TRUE(db_->commit());
  }

  c4_ViewHandle view(const char* name) const { return db_->view(name); }
  Model& model() { return model_; }

  // Commits, rolls back or reopens the datafile, as random picks.
  void storageStep(std::mt19937& random) {
    switch (random() % 3) {
      case 0:
        ASSERT_TRUE(db_->commit());
        committed_ = model_;
        break;
      case 1:
        ASSERT_TRUE(db_->rollback());
        model_ = committed_;
        break;
      default:
        db_.reset();
        open();
        model_ = committed_;
        break;
    }
  }

 private:
  void open() {
    db_ =
        std::make_unique<c4_StorageRoot>(file_.path(), c4_OpenMode::kReadWrite);
  }

  ScratchFile file_;
  std::unique_ptr<c4_StorageRoot> db_;
  Model model_;
  Model committed_;
};

int pick(std::mt19937& random, int limit) {
  return limit <= 0 ? 0
                    : static_cast<int>(random() % static_cast<unsigned>(limit));
}

// --- Blocked ---

struct Item {
  int n;
  std::string t;
  bool operator==(const Item& other) const {
    return n == other.n && t == other.t;
  }
};
using Items = std::vector<Item>;

Item itemFor(int n) {
  // Some texts longer than 8 bytes, which columns hand out by address.
  return Item{
      n, n % 3 == 0 ? "long text " + std::to_string(n) : std::to_string(n)};
}

c4_RowValue rowOf(const Item& item) {
  c4_RowValue row;
  row.cell(kN).setInt(item.n);
  row.cell(kT).setText(item.t.c_str());
  return row;
}

Items itemsOf(const c4_ViewHandle& view, int first, int limit) {
  Items items;
  for (int r = first; r < limit; ++r)
    items.push_back(Item{view.cell(r, kN).asInt(), view.cell(r, kT).asText()});
  return items;
}

std::vector<int> numbersOf(const Items& items) {
  std::vector<int> numbers;
  for (const Item& item : items) numbers.push_back(item.n);
  return numbers;
}

Items slice(const Items& items, int first, int limit) {
  return Items(items.begin() + first, items.begin() + limit);
}

// The blocks' shape: sizes that add up to the rows with one separator
// between each two blocks, none above the 1001 rows of a split-off piece.
void expectBlockShape(const c4_ViewHandle& base, int rows) {
  const std::vector<int> sizes = blockSizesOf(base);
  ASSERT_GE(sizes.size(), 2u);
  const int blocks = static_cast<int>(sizes.size()) - 1;
  EXPECT_EQ(sizes.back(), blocks - 1);
  int total = blocks - 1;
  for (int b = 0; b < blocks; ++b) {
    EXPECT_LE(sizes[static_cast<size_t>(b)], 1001) << "block " << b;
    total += sizes[static_cast<size_t>(b)];
  }
  EXPECT_EQ(total, rows);
}

// One random change through the blocked view; returns where it happened.
int changeBlocked(std::mt19937& random, c4_ViewHandle& view, Items& model,
                  int& next) {
  const int rows = static_cast<int>(model.size());
  const int what = pick(random, 100);
  if (what < 52 && rows < 3500) {
    const int pos = pick(random, 3) == 0 ? rows : pick(random, rows + 1);
    const Item item = itemFor(next++);
    EXPECT_TRUE(view.insertAt(pos, rowOf(item)));
    model.insert(model.begin() + pos, item);
    return pos;
  }
  if (what < 60 && rows < 2500) {
    const int pos = pick(random, rows + 1);
    const int count = 1 + pick(random, 3000);
    const Item item = itemFor(next++);
    EXPECT_TRUE(view.insertAt(pos, rowOf(item), count));
    model.insert(model.begin() + pos, static_cast<size_t>(count), item);
    return pos;
  }
  if (what < 90 && rows > 0) {
    const int pos = pick(random, rows);
    const int most = pick(random, 6) == 0 ? 2500 : 20;
    const int count = 1 + pick(random, std::min(most, rows - pos));
    view.removeAt(pos, count);
    model.erase(model.begin() + pos, model.begin() + pos + count);
    return pos;
  }
  if (rows == 0) return 0;
  const int row = pick(random, rows);
  const Item item = itemFor(next++);
  if (pick(random, 2) == 0) {
    EXPECT_TRUE(view.cell(row, kN).setInt(item.n));
    model[static_cast<size_t>(row)].n = item.n;
  } else {
    EXPECT_TRUE(view.setAtGrow(row, rowOf(item)));
    model[static_cast<size_t>(row)] = item;
  }
  return row;
}

// Each test runs with each of these seeds.
class OrganisedViewsModel : public testing::TestWithParam<unsigned> {};

TEST_P(OrganisedViewsModel, BlockedViewsFollowAVectorThroughCommitsAndReloads) {
  std::mt19937 random(GetParam());
  StoredModel<Items> stored("blk[_B[n:I,t:S]]");
  c4_ViewHandle view = stored.view("blk").blocked();
  int next = 0;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Items& model = stored.model();
    const int at = changeBlocked(random, view, model, next);
    const int rows = static_cast<int>(model.size());
    ASSERT_EQ(view.rowCount(), rows);
    expectBlockShape(stored.view("blk"), rows);
    // Every row's number; the texts around the change.
    ASSERT_EQ(intsOf(view, kN), numbersOf(model)) << "changed at " << at;
    const int first = std::max(at - 2, 0);
    const int limit = std::min(at + 3, rows);
    ASSERT_EQ(itemsOf(view, first, limit), slice(model, first, limit));
    if (step % 25 == 24) {
      view = c4_ViewHandle();  // lets go of the old storage
      stored.storageStep(random);
      view = stored.view("blk").blocked();
      ASSERT_EQ(itemsOf(view, 0, view.rowCount()), stored.model());
    }
  }
}

// --- Ordered ---

using KeyValues = std::map<int, int>;

void expectOrdered(const c4_ViewHandle& view, const KeyValues& model) {
  ASSERT_EQ(view.rowCount(), static_cast<int>(model.size()));
  int r = 0;
  for (const auto& [key, value] : model) {
    ASSERT_EQ(view.cell(r, kK).asInt(), key) << "row " << r;
    ASSERT_EQ(view.cell(r, kV).asInt(), value) << "row " << r;
    ++r;
  }
}

c4_RowValue keyValue(int key, int value) {
  c4_RowValue row;
  row.cell(kK).setInt(key);
  row.cell(kV).setInt(value);
  return row;
}

// The entry of model at position row.
KeyValues::iterator entryAt(KeyValues& model, int row) {
  return std::next(model.begin(), row);
}

// How an ordered model test changes its view: keys are drawn from
// [0, keys), and inserts are `inserts` percent of the changes (the rest
// is split as before among removals, key, row and value writes).
struct OrderedChanges {
  int keys;
  int inserts;
};

void changeOrdered(std::mt19937& random, c4_ViewHandle& view, KeyValues& model,
                   const OrderedChanges& changes) {
  const int rows = static_cast<int>(model.size());
  // Percentages past the inserts' share, spread over 40 .. 100.
  const int drawn = pick(random, 100);
  const int what =
      drawn < changes.inserts
          ? 0
          : 40 + (drawn - changes.inserts) * 60 / (100 - changes.inserts);
  const int key = pick(random, changes.keys);
  const int value = pick(random, 1000);
  if (what < 40 || rows == 0) {
    EXPECT_TRUE(view.insertAt(pick(random, rows + 1), keyValue(key, value), 1));
    model[key] = value;
  } else if (what < 55) {
    const int pos = pick(random, rows);
    const int count = 1 + pick(random, std::min(5, rows - pos));
    view.removeAt(pos, count);
    model.erase(entryAt(model, pos), entryAt(model, pos + count));
  } else if (what < 75) {
    const int row = pick(random, rows);
    const auto old = entryAt(model, row);
    const int moved = old->second;
    EXPECT_TRUE(view.cell(row, kK).setInt(key));
    model.erase(old);
    model[key] = moved;
  } else if (what < 85) {
    const int row = pick(random, rows);
    EXPECT_TRUE(view.setAtGrow(row, keyValue(key, value)));
    model.erase(entryAt(model, row));
    model[key] = value;
  } else {
    const int row = pick(random, rows);
    EXPECT_TRUE(view.cell(row, kV).setInt(value));
    entryAt(model, row)->second = value;
  }
  const auto found = model.find(key);
  EXPECT_EQ(view.find(c4_RowValue::of(kK, key)),
            found == model.end()
                ? -1
                : static_cast<int>(std::distance(model.begin(), found)));
}

// Runs `steps` random changes through the ordered view make() gives on
// the stored view; the whole view is compared with the model every
// `checkEvery` steps and after each storage step (every `storeEvery`).
void runOrderedModel(const char* layout,
                     const std::function<c4_ViewHandle(c4_ViewHandle)>& make,
                     const OrderedChanges& changes, int steps, int checkEvery,
                     int storeEvery) {
  std::mt19937 random(testing::TestWithParam<unsigned>::GetParam());
  StoredModel<KeyValues> stored(layout);
  c4_ViewHandle view = make(stored.view("ord"));
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    changeOrdered(random, view, stored.model(), changes);
    if (step % checkEvery == 0) expectOrdered(view, stored.model());
    if (step % storeEvery == storeEvery - 1) {
      view = c4_ViewHandle();  // lets go of the old storage
      stored.storageStep(random);
      view = make(stored.view("ord"));
      expectOrdered(view, stored.model());
    }
  }
  expectOrdered(view, stored.model());
}

TEST_P(OrganisedViewsModel, OrderedViewsFollowAMapThroughCommitsAndReloads) {
  runOrderedModel(
      "ord[k:I,v:I]", [](c4_ViewHandle base) { return base.ordered(); },
      OrderedChanges{300, 40}, 600, 1, 40);
}

// The layout for large ordered tables: enough rows, from keys spread
// widely, that blocks split and join under the ordered view.
TEST_P(OrganisedViewsModel, OrderedOverBlockedViewsFollowAMap) {
  runOrderedModel(
      "ord[_B[k:I,v:I]]",
      [](c4_ViewHandle base) { return base.blocked().ordered(); },
      OrderedChanges{1000000, 80}, 3000, 50, 250);
}

// --- Indexed ---

using Pairs = std::vector<std::pair<int, int>>;  // key, value per base row

// The map an indexed view keeps: row numbers by key, then row number.
std::vector<int> expectedMap(const Pairs& rows) {
  std::vector<int> map(rows.size());
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<int>(i);
  std::stable_sort(map.begin(), map.end(), [&](int a, int b) {
    return rows[static_cast<size_t>(a)].first <
           rows[static_cast<size_t>(b)].first;
  });
  return map;
}

// The first row holding key, or -1.
int firstWith(const Pairs& rows, int key) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first == key) return static_cast<int>(i);
  return -1;
}

void insertIndexed(Pairs& rows, int key, int value, bool unique) {
  const int holder = firstWith(rows, key);
  if (unique && holder >= 0) {
    rows[static_cast<size_t>(holder)] = {key, value};
    return;
  }
  // Before the row listed first among the greater keys.
  int at = static_cast<int>(rows.size());
  for (int row : expectedMap(rows)) {
    if (rows[static_cast<size_t>(row)].first > key) {
      at = row;
      break;
    }
  }
  rows.insert(rows.begin() + at, {key, value});
}

void rekeyIndexed(Pairs& rows, int row, int key, bool unique) {
  if (rows[static_cast<size_t>(row)].first == key) return;
  rows[static_cast<size_t>(row)].first = key;
  if (!unique) return;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<int>(i) != row && rows[i].first == key) {
      rows.erase(rows.begin() + static_cast<int>(i));
      return;
    }
  }
}

void expectIndexed(const c4_ViewHandle& view, const c4_ViewHandle& map,
                   const Pairs& rows) {
  ASSERT_EQ(view.rowCount(), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(view.cell(static_cast<int>(i), kK).asInt(), rows[i].first) << i;
    ASSERT_EQ(view.cell(static_cast<int>(i), kV).asInt(), rows[i].second) << i;
  }
  ASSERT_EQ(intsOf(map, kSlot), expectedMap(rows));
}

void changeIndexed(std::mt19937& random, c4_ViewHandle& view, Pairs& rows,
                   bool unique) {
  const int count = static_cast<int>(rows.size());
  const int what = pick(random, 100);
  const int key = pick(random, 80);
  const int value = pick(random, 1000);
  if (what < 40 || count == 0) {
    EXPECT_TRUE(view.insertAt(pick(random, count + 1), keyValue(key, value)));
    insertIndexed(rows, key, value, unique);
  } else if (what < 55) {
    const int pos = pick(random, count);
    const int n = 1 + pick(random, std::min(4, count - pos));
    view.removeAt(pos, n);
    rows.erase(rows.begin() + pos, rows.begin() + pos + n);
  } else if (what < 75) {
    const int row = pick(random, count);
    EXPECT_TRUE(view.cell(row, kK).setInt(key));
    rekeyIndexed(rows, row, key, unique);
  } else if (what < 85) {
    const int row = pick(random, count);
    EXPECT_TRUE(view.setAtGrow(row, keyValue(key, value)));
    rows[static_cast<size_t>(row)].second = value;
    rekeyIndexed(rows, row, key, unique);
  } else {
    const int row = pick(random, count);
    EXPECT_TRUE(view.cell(row, kV).setInt(value));
    rows[static_cast<size_t>(row)].second = value;
  }
  EXPECT_EQ(view.find(c4_RowValue::of(kK, key)), firstWith(rows, key));
}

TEST_P(OrganisedViewsModel, IndexedViewsKeepTheirMapThroughCommitsAndReloads) {
  for (const bool unique : {false, true}) {
    SCOPED_TRACE(unique ? "unique" : "not unique");
    std::mt19937 random(GetParam());
    StoredModel<Pairs> stored("idx[k:I,v:I],map[slot:I]");
    const auto make = [&] {
      return stored.view("idx").indexed(stored.view("map"), propertyList({kK}),
                                        unique);
    };
    c4_ViewHandle view = make();
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      changeIndexed(random, view, stored.model(), unique);
      expectIndexed(view, stored.view("map"), stored.model());
      if (step % 40 == 39) {
        view = c4_ViewHandle();  // lets go of the old storage
        stored.storageStep(random);
        view = make();
        expectIndexed(view, stored.view("map"), stored.model());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, OrganisedViewsModel,
                         testing::Values(1u, 2u, 3u));

}  // namespace
