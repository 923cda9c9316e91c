// Tests for hashed views (c4_ViewHandle::hashed, c4_HashViewer): the size
// of the table as rows come and go, lookups through find and narrowSearch
// (also through a read-only wrapper) and what they cost, keys kept unique
// by every change, the reuse of a map, and maps that do not match their
// data: damaged, stale, of the wrong shape or type.

#include "views/viewers/hash_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/hashed_fixtures.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"
#include "views/viewers/key_hash.h"

namespace {

const c4_StringProp k("k");
const c4_IntProp v("v");
const c4_IntProp a("a");
const c4_IntProp b("b");
const c4_IntProp H("_H");
const c4_IntProp R("_R");

using Ints = std::vector<int>;
using Texts = std::vector<std::string>;

c4_RowValue entry(const std::string& key, int value) {
  c4_RowValue row;
  row.cell(k).setText(key.c_str());
  row.cell(v).setInt(value);
  return row;
}

c4_RowValue keyOf(const std::string& key) {
  return c4_RowValue::of(k, key.c_str());
}

// A data view (k:S, v:I) holding the keys, v counting from 0.
c4_ViewHandle dataOf(const Texts& keys) {
  c4_ViewHandle data = propertyList({k, v});
  for (size_t i = 0; i < keys.size(); ++i)
    data.append(entry(keys[i], static_cast<int>(i)));
  return data;
}

// Keys k0, k1, ..., k<n-1>.
Texts numberedKeys(int n) {
  Texts keys;
  for (int i = 0; i < n; ++i) keys.push_back("k" + std::to_string(i));
  return keys;
}

}  // namespace

TEST(HashViewer, MakesATableLargerThanTheRowsAndResizesItAsRowsComeAndGo) {
  // A new map gets the smallest table that exceeds the rows.
  const int sizes[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
  for (int rows = 0; rows < 9; ++rows) {
    c4_ViewHandle map;
    const c4_ViewHandle hashed = dataOf(numberedKeys(rows)).hashed(map);
    EXPECT_EQ(map.rowCount(), sizes[rows] + 1) << rows;
  }

  // It grows when two thirds of it are taken, and shrinks below a third.
  c4_ViewHandle map;
  c4_ViewHandle hashed = dataOf({}).hashed(map);
  const Ints growing = {4, 4, 8, 8, 8, 16, 16};
  for (int rows = 1; rows <= 7; ++rows) {
    hashed.append(entry("k" + std::to_string(rows), rows));
    EXPECT_EQ(map.rowCount(), growing[rows - 1] + 1) << rows;
  }
  const Ints shrinking = {16, 16, 8, 8, 8, 4, 4};
  for (int rows = 6; rows >= 0; --rows) {
    hashed.removeAt(0);
    EXPECT_EQ(map.rowCount(), shrinking[6 - rows] + 1) << rows;
    for (int key = 7 - rows + 1; key <= 7; ++key)
      EXPECT_EQ(hashed.find(keyOf("k" + std::to_string(key))), key - 8 + rows)
          << rows;
  }
}

TEST(HashViewer, FindsRowsByKeyAndNarrowsSearchesToThem) {
  c4_ViewHandle map;
  const c4_ViewHandle data = dataOf({"ann", "bob", "cy", "dee"});
  const c4_ViewHandle hashed = data.hashed(map);
  EXPECT_EQ(propNamesOf(hashed), "k,v");
  EXPECT_EQ(textsOf(hashed, k), (Texts{"ann", "bob", "cy", "dee"}));
  EXPECT_EQ(hashed.find(keyOf("cy")), 2);
  EXPECT_EQ(hashed.find(keyOf("eve")), -1);
  EXPECT_EQ(hashed.find(keyOf("cy"), 3), -1);  // before the start
  EXPECT_EQ(hashed.find(entry("bob", 1)), 1);  // other properties count
  EXPECT_EQ(hashed.find(entry("bob", 2)), -1);
  // Keys hash by their bytes: another letter case is not found.
  EXPECT_EQ(hashed.find(keyOf("BOB")), -1);

  int first = 0;
  int count = 4;
  EXPECT_EQ(hashed.narrowSearch(keyOf("dee"), first, count), 0);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(count, 1);
  first = 0;
  count = 4;
  EXPECT_EQ(hashed.narrowSearch(keyOf("eve"), first, count), -1);
  EXPECT_EQ(count, 0);
  // A key row without the key property: no narrowing, find scans.
  first = 0;
  count = 4;
  EXPECT_EQ(hashed.narrowSearch(c4_RowValue::of(v, 2), first, count), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(hashed.find(c4_RowValue::of(v, 2)), 2);
  // Rows of the view itself are keys too.
  EXPECT_EQ(hashed.find(hashed.row(3)), 3);
}

TEST(HashViewer, KeyRowsListTheKeyPropertiesFirstAndInTheDataOrder) {
  c4_ViewHandle map;
  const c4_ViewHandle hashed =
      intTable({a, b, v}, {{1, 2, 10}, {2, 1, 11}, {1, 3, 12}}).hashed(map, 2);
  c4_RowValue key;
  key.cell(a).setInt(1);
  key.cell(b).setInt(3);
  EXPECT_EQ(hashed.find(key), 2);
  c4_RowValue reversed;
  reversed.cell(b).setInt(3);
  reversed.cell(a).setInt(1);
  EXPECT_EQ(hashed.find(reversed), -1);
  c4_RowValue later;  // the key properties after another one
  later.cell(v).setInt(12);
  later.cell(a).setInt(1);
  later.cell(b).setInt(3);
  EXPECT_EQ(hashed.find(later), -1);
  // Without b nothing is hashed: find scans and compares a alone.
  EXPECT_EQ(hashed.find(c4_RowValue::of(a, 2)), 1);
  // Both properties form the key: (1, 2) and (1, 3) are different keys.
  key.cell(b).setInt(2);
  EXPECT_EQ(hashed.find(key), 0);
}

TEST(HashViewer, InsertingAnExistingKeyReplacesItsRow) {
  c4_ViewHandle map;
  c4_ViewHandle data = dataOf({"ann", "bob", "cy"});
  c4_ViewHandle hashed = data.hashed(map);
  EXPECT_TRUE(hashed.insertAt(0, entry("bob", 7), 3));  // pos, count ignored
  EXPECT_EQ(textsOf(data, k), (Texts{"ann", "bob", "cy"}));
  EXPECT_EQ(intsOf(data, v), (Ints{0, 7, 2}));
  // A new key is inserted once, whatever the count, where asked.
  EXPECT_TRUE(hashed.insertAt(1, entry("dee", 8), 3));
  EXPECT_EQ(textsOf(data, k), (Texts{"ann", "dee", "bob", "cy"}));
  for (const char* key : {"ann", "dee", "bob", "cy"})
    EXPECT_EQ(lookupOutcome(hashed, data, k, key), "found") << key;
  EXPECT_EQ(hashed.find(keyOf("cy")), 3);
  // A row without the key property takes the default key, once.
  EXPECT_TRUE(hashed.insertAt(0, c4_RowValue::of(v, 20)));
  EXPECT_TRUE(hashed.insertAt(2, c4_RowValue::of(v, 21)));
  EXPECT_EQ(textsOf(data, k), (Texts{"", "ann", "dee", "bob", "cy"}));
  EXPECT_EQ(intsOf(data, v), (Ints{21, 0, 8, 7, 2}));
  EXPECT_EQ(hashed.find(keyOf("")), 0);
  // Positions outside the view are refused.
  EXPECT_FALSE(hashed.insertAt(6, entry("eve", 1)));
  EXPECT_FALSE(hashed.insertAt(-1, entry("eve", 1)));
  EXPECT_EQ(data.rowCount(), 5);
}

TEST(HashViewer, WritingAKeyCellToAnotherRowsKeyRemovesThatRow) {
  const struct {
    int row;
    const char* key;
    Texts keys;
    Ints values;
    int at;  // where the key is found afterwards
  } cases[] = {
      {3, "bob", {"ann", "cy", "bob"}, {0, 2, 3}, 2},  // the other row before
      {0, "cy", {"cy", "bob", "dee"}, {0, 1, 3}, 0},   // the other row after
      {1, "eve", {"ann", "eve", "cy", "dee"}, {0, 1, 2, 3}, 1},  // a new key
  };
  for (const auto& c : cases) {
    c4_ViewHandle map;
    c4_ViewHandle data = dataOf({"ann", "bob", "cy", "dee"});
    c4_ViewHandle hashed = data.hashed(map);
    EXPECT_TRUE(hashed.cell(c.row, k).setText(c.key)) << c.key;
    EXPECT_EQ(textsOf(data, k), c.keys) << c.key;
    EXPECT_EQ(intsOf(data, v), c.values) << c.key;
    for (const char* key : {"ann", "bob", "cy", "dee", "eve"})
      EXPECT_NE(lookupOutcome(hashed, data, k, key), "missed") << key;
    EXPECT_EQ(hashed.find(keyOf(c.key)), c.at) << c.key;
  }
}

// A row written whole changes a key of several columns at once: no key
// in between (the new first column with the old second) may take another
// row's place.
TEST(HashViewer, AWholeRowChangesAKeyOfSeveralColumnsAtOnce) {
  c4_ViewHandle data = propertyList({a, b, v});
  const auto row = [](int x, int y, int value) {
    c4_RowValue r;
    r.cell(a).setInt(x);
    r.cell(b).setInt(y);
    r.cell(v).setInt(value);
    return r;
  };
  const auto key = [](int x, int y) {
    c4_RowValue r;
    r.cell(a).setInt(x);
    r.cell(b).setInt(y);
    return r;
  };
  data.append(row(1, 1, 10));
  data.append(row(2, 1, 20));
  c4_ViewHandle map;
  c4_ViewHandle hashed = data.hashed(map, 2);
  EXPECT_TRUE(hashed.setAtGrow(0, row(2, 2, 11)));  // (2, 1) stays
  EXPECT_EQ(intsOf(data, v), (Ints{11, 20}));
  EXPECT_EQ(hashed.find(key(2, 1)), 1);
  EXPECT_EQ(hashed.find(key(2, 2)), 0);
  EXPECT_EQ(hashed.find(key(1, 1)), -1);
  EXPECT_TRUE(hashed.setAtGrow(1, row(2, 2, 21)));  // now row 0 goes
  EXPECT_EQ(intsOf(data, v), (Ints{21}));
  EXPECT_EQ(hashed.find(key(2, 2)), 0);
  EXPECT_TRUE(hashed.setAtGrow(0, row(2, 2, 22)));  // same key: in place
  EXPECT_EQ(intsOf(data, v), (Ints{22}));
}

TEST(HashViewer, WritingAKeyCellItsOwnValueChangesNothing) {
  c4_ViewHandle map;
  c4_ViewHandle data = dataOf({"ann", "bob"});
  c4_ViewHandle hashed = data.hashed(map);
  const IntRows before = intRowsOf(map, {H, R});
  hashViewerOf(hashed).clearStats();
  EXPECT_TRUE(hashed.cell(1, k).setText("bob"));
  EXPECT_EQ(hashViewerOf(hashed).stats().probes, 0);
  EXPECT_EQ(intRowsOf(map, {H, R}), before);
  // Other columns do not involve the table at all.
  EXPECT_TRUE(hashed.cell(1, v).setInt(9));
  EXPECT_EQ(hashViewerOf(hashed).stats().probes, 0);
  EXPECT_EQ(intRowsOf(map, {H, R}), before);
  EXPECT_EQ(intsOf(data, v), (Ints{0, 9}));
  // A write outside the view is refused.
  EXPECT_FALSE(hashed.writeCellAt(2, 0, c4_ByteBuf()));
}

TEST(HashViewer, TellsLongKeysWithEqualEndsApart) {
  std::string first(300, 'x');
  std::string second = first;
  second[150] = 'y';
  c4_ViewHandle map;
  c4_ViewHandle data = dataOf({first, "short", second});
  c4_ViewHandle hashed = data.hashed(map);
  EXPECT_EQ(hashed.find(keyOf(first)), 0);
  EXPECT_EQ(hashed.find(keyOf(second)), 2);
  std::string third = first;
  third[120] = 'z';
  EXPECT_EQ(hashed.find(keyOf(third)), -1);
  EXPECT_TRUE(hashed.append(entry(third, 5)) >= 0);
  hashed.removeAt(0);
  EXPECT_EQ(hashed.find(keyOf(first)), -1);
  EXPECT_EQ(hashed.find(keyOf(second)), 1);
  EXPECT_EQ(hashed.find(keyOf(third)), 2);
  EXPECT_EQ(data.rowCount(), 3);
}

TEST(HashViewer, RemovesRowsAndRefusesRangesOutsideTheView) {
  c4_ViewHandle map;
  c4_ViewHandle data = dataOf(numberedKeys(10));
  c4_ViewHandle hashed = data.hashed(map);
  hashed.removeAt(2, 3);
  EXPECT_EQ(textsOf(data, k),
            (Texts{"k0", "k1", "k5", "k6", "k7", "k8", "k9"}));
  for (int i = 0; i < 10; ++i) {
    const std::string key = "k" + std::to_string(i);
    EXPECT_EQ(lookupOutcome(hashed, data, k, key),
              i >= 2 && i < 5 ? "absent" : "found");
  }
  hashed.removeAt(6, 2);
  hashed.removeAt(-1, 1);
  EXPECT_EQ(data.rowCount(), 7);
}

TEST(HashViewer, ALookupTouchesAFewRowsOfMany) {
  // Built once for the lookups below: 150000 rows, keys 3i.
  const int rows = 150000;
  c4_ViewHandle data = propertyList({a, v});
  ASSERT_TRUE(data.setRowCount(rows));
  for (int i = 0; i < rows; ++i) data.cell(i, a).setInt(3 * i);
  c4_ViewHandle map;
  const c4_ViewHandle hashed = data.hashed(map);
  ASSERT_EQ(map.rowCount(), (1 << 18) + 1);
  c4_HashViewer& viewer = hashViewerOf(hashed);

  const int lookups = 2000;
  viewer.clearStats();
  for (int i = 0; i < lookups; ++i) {
    const int row = (i * 7919) % rows;
    ASSERT_EQ(hashed.find(c4_RowValue::of(a, 3 * row)), row);
    ASSERT_EQ(hashed.find(c4_RowValue::of(a, 3 * row + 1)), -1);
  }
  const c4_HashViewer::Stats& stats = viewer.stats();
  EXPECT_LE(stats.probes, 4 * 2 * lookups);  // about 2 each
  EXPECT_LE(stats.keyCompares, 2 * lookups);
  // find compares the one row it is narrowed to.
  EXPECT_LE(stats.cellReads, 2 * lookups);

  // The same through a read-only wrapper.
  const c4_ViewHandle readOnly = hashed.readOnly();
  viewer.clearStats();
  for (int i = 0; i < lookups; ++i)
    ASSERT_EQ(readOnly.find(c4_RowValue::of(a, 3 * i)), i);
  EXPECT_LE(viewer.stats().probes, 4 * lookups);
  EXPECT_LE(viewer.stats().cellReads, 2 * lookups);
}

TEST(HashViewer, ReusesAMapThatFitsItsData) {
  c4_ViewHandle map;
  c4_ViewHandle data = dataOf(numberedKeys(20));
  {
    c4_ViewHandle hashed = data.hashed(map);
    hashed.removeAt(5);
    hashed.append(entry("new", 1));
  }
  const IntRows kept = intRowsOf(map, {H, R});
  const c4_ViewHandle again = data.hashed(map);
  EXPECT_EQ(hashViewerOf(again).stats().rebuilds, 0);
  EXPECT_EQ(intRowsOf(map, {H, R}), kept);
  for (int i = 0; i < 20; ++i) {
    const std::string key = "k" + std::to_string(i);
    EXPECT_EQ(lookupOutcome(again, data, k, key), i == 5 ? "absent" : "found");
  }
  EXPECT_EQ(again.find(keyOf("new")), 19);

  // Too small for the data (rows added directly): rebuilt.
  c4_ViewHandle grown = dataOf(numberedKeys(40));
  const c4_ViewHandle rebuilt = grown.hashed(map);
  EXPECT_EQ(hashViewerOf(rebuilt).stats().rebuilds, 1);
  EXPECT_EQ(map.rowCount(), 64 + 1);
  // Far too large for the data: rebuilt.
  const c4_ViewHandle small = dataOf(numberedKeys(3)).hashed(map);
  EXPECT_EQ(hashViewerOf(small).stats().rebuilds, 1);
  EXPECT_EQ(map.rowCount(), 4 + 1);
}

// The hash of an int key as a hashed view takes it.
int32_t hashOfIntKey(int32_t key) {
  c4_KeyHash hash;
  hash.add(0, 'I', reinterpret_cast<const uint8_t*>(&key), sizeof key);
  return hash.value();
}

// Checks that map holds a table for data whose int key a holds, as one
// that the rows entered one by one in order could be: every key sits in
// the first slot of its probe that was never used or held it, i.e. no
// slot before it on the probe is never used, with its last row; every
// slot in use holds such a key; row N holds the polynomial and no freed
// slots.
void expectTableOfIntKeys(const c4_ViewHandle& map, const c4_ViewHandle& data) {
  const int size = c4_HashSlots::sizeFor(data.rowCount());
  ASSERT_EQ(map.rowCount(), size + 1);
  const IntRows slots = intRowsOf(map, {H, R});
  std::map<int32_t, int> lastRow;
  for (int row = 0; row < data.rowCount(); ++row)
    lastRow[data.cell(row, a).asInt()] = row;
  int inUse = 0;
  for (const IntRow& slot : slots) inUse += slot[1] >= 0;
  EXPECT_EQ(inUse, static_cast<int>(lastRow.size()) + 1);  // and row N
  EXPECT_EQ(slots.back(), (IntRow{c4_HashSlots::polynomialFor(size), 0}));
  for (const auto& [key, row] : lastRow) {
    const int32_t hash = hashOfIntKey(key);
    c4_HashSlots::Probe probe(hash, size);
    for (;;) {
      const IntRow& slot = slots[static_cast<size_t>(probe.slot())];
      ASSERT_GE(slot[1], 0) << "key " << key << " not reached";
      if (slot[0] == hash && data.cell(slot[1], a).asInt() == key) {
        EXPECT_EQ(slot[1], row) << key;
        break;
      }
      ASSERT_TRUE(probe.next()) << key;
    }
  }
}

// The table is built in memory and stored whole; a map that a derived view
// follows is written cell by cell so that the follower sees it. Either way
// the map holds a table that entering the rows one by one could give,
// duplicate keys (written to the data directly) included, and the same
// one.
TEST(HashViewer, BuildsATableAsEnteringTheRowsOneByOneWould) {
  std::vector<int> keys;
  for (int i = 0; i < 3000; ++i) keys.push_back(i * 37 + 5);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(18));
  IntRows rows;
  for (int i = 0; i < 3000; ++i) rows.push_back({keys[i], i});
  rows[2500][0] = rows[98][0];
  rows[42][0] = rows[43][0];
  const c4_ViewHandle data = intTable({a, b}, rows);

  c4_ViewHandle map = propertyList({H, R});
  const c4_ViewHandle hashed = data.hashed(map);
  expectTableOfIntKeys(map, data);

  c4_ViewHandle followed = propertyList({H, R});
  const c4_ViewHandle follower = followed.sorted();
  const c4_ViewHandle again = data.hashed(followed);
  EXPECT_EQ(intRowsOf(followed, {H, R}), intRowsOf(map, {H, R}));
  EXPECT_EQ(follower.rowCount(), map.rowCount());

  for (int i = 0; i < 3000; i += 7) {
    const c4_RowValue key = c4_RowValue::of(a, rows[i][0]);
    const int want = i == 98 ? 2500 : i == 42 ? 43 : i;
    EXPECT_EQ(hashed.find(key), want) << i;
  }
}

// Maps that do not match their data, damaged under a live hashed view or
// before one is made on them: no lookup gives a row that lacks the key,
// none runs on past twice the table, and changes through the view go on
// working. Damage that a map's shape shows is scanned past under a live
// view and repaired when a view is made, so every key is found.
TEST(HashViewer, NeverGivesAWrongRowForADamagedMap) {
  using Damage = std::function<void(c4_ViewHandle & data, c4_ViewHandle & map)>;
  const int size = 64;  // the table of 40 rows
  auto eachSlot = [](c4_ViewHandle& map, const std::function<void(int)>& f) {
    for (int i = 0; i + 1 < map.rowCount(); ++i) f(i);
  };
  const struct {
    const char* what;
    bool liveFinds;  // every key is found under the live view
    bool madeFinds;  // every key is found by a view made afterwards
    Damage damage;
  } cases[] = {
      {"rows named one too high", false, false,
       [&](c4_ViewHandle&, c4_ViewHandle& m) {
         eachSlot(m, [&](int i) {
           if (m.cell(i, R).asInt() >= 0)
             m.cell(i, R).setInt(m.cell(i, R).asInt() + 1);
         });
       }},
      {"rows out of range", false, false,
       [&](c4_ViewHandle&, c4_ViewHandle& m) {
         const int rows[] = {INT_MAX, 40, -5, INT_MIN, 1000};
         eachSlot(m, [&](int i) {
           if (m.cell(i, R).asInt() >= 0) m.cell(i, R).setInt(rows[i % 5]);
         });
       }},
      {"every slot in use", false, false,
       [&](c4_ViewHandle&, c4_ViewHandle& m) {
         eachSlot(m, [&](int i) {
           m.cell(i, H).setInt(i + 1);
           m.cell(i, R).setInt(0);
         });
       }},
      {"every slot freed", false, false,
       [&](c4_ViewHandle&, c4_ViewHandle& m) {
         eachSlot(m, [&](int i) {
           m.cell(i, H).setInt(-1);
           m.cell(i, R).setInt(-1);
         });
       }},
      {"hashes scrambled", false, false,
       [&](c4_ViewHandle&, c4_ViewHandle& m) {
         eachSlot(m, [&](int i) { m.cell(i, H).setInt(i * 40503 + 1); });
       }},
      {"slots rotated", false, false,
       [&](c4_ViewHandle&, c4_ViewHandle& m) {
         const IntRows slots = intRowsOf(m, {H, R});
         eachSlot(m, [&](int i) {
           m.cell(i, H).setInt(slots[(i + 1) % size][0]);
           m.cell(i, R).setInt(slots[(i + 1) % size][1]);
         });
       }},
      {"freed count out of range", true, true,
       [&](c4_ViewHandle&, c4_ViewHandle& m) { m.cell(size, R).setInt(-7); }},
      {"polynomial 0", true, true,
       [&](c4_ViewHandle&, c4_ViewHandle& m) { m.cell(size, H).setInt(0); }},
      {"polynomial of another size", true, true,
       [&](c4_ViewHandle&, c4_ViewHandle& m) { m.cell(size, H).setInt(37); }},
      {"a row more", true, true,
       [&](c4_ViewHandle&, c4_ViewHandle& m) { m.setRowCount(size + 2); }},
      {"half the rows", true, true,
       [&](c4_ViewHandle&, c4_ViewHandle& m) { m.setRowCount(size / 2 + 1); }},
      {"no rows", true, true,
       [&](c4_ViewHandle&, c4_ViewHandle& m) { m.setRowCount(0); }},
      {"a huge table of slots in use", false, true,
       [&](c4_ViewHandle&, c4_ViewHandle& m) {
         m.setRowCount(0);
         m.setRowCount((1 << 12) + 1);  // all 0: in use by row 0
         m.cell(1 << 12, H).setInt(c4_HashSlots::polynomialFor(1 << 12));
       }},
      {"data rows removed directly", false, false,
       [&](c4_ViewHandle& d, c4_ViewHandle&) { d.removeAt(0, 3); }},
      {"data keys changed directly", false, false,
       [&](c4_ViewHandle& d, c4_ViewHandle&) {
         d.cell(3, k).setText("k7");
         d.cell(8, k).setText("k39");
       }},
  };
  for (const auto& c : cases) {
    for (const bool remade : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (remade ? ", then made" : ""));
      c4_ViewHandle map;
      c4_ViewHandle data = dataOf(numberedKeys(40));
      c4_ViewHandle hashed = data.hashed(map);
      ASSERT_EQ(map.rowCount(), size + 1);
      c.damage(data, map);
      if (remade) hashed = data.hashed(map);
      c4_HashViewer& viewer = hashViewerOf(hashed);

      auto lookUpAll = [&]() {
        for (int i = 0; i < 50; ++i) {
          const std::string key = "k" + std::to_string(i);
          viewer.clearStats();
          const std::string outcome = lookupOutcome(hashed, data, k, key);
          EXPECT_NE(outcome, "wrong row") << key;
          if (remade ? c.madeFinds : c.liveFinds) {
            EXPECT_NE(outcome, "missed") << key;
          }
          EXPECT_LE(viewer.stats().probes, 2 * int64_t{1} << 13) << key;
        }
      };
      lookUpAll();
      // Changes through the view, of every kind.
      EXPECT_GE(hashed.append(entry("k45", 45)), 0);
      hashed.removeAt(1);
      hashed.cell(2, k).setText("k20");
      hashed.cell(3, k).setText("k46");
      lookUpAll();
      EXPECT_NE(lookupOutcome(hashed, data, k, "k46"), "missed");
    }
  }
}

// Rows that share a key after a direct change to the data: removing the
// row the table does not hold leaves the other one found.
TEST(HashViewer, RemovingADuplicateKeepsTheRowTheTableHolds) {
  c4_ViewHandle map;
  c4_ViewHandle data = dataOf(numberedKeys(8));
  c4_ViewHandle hashed = data.hashed(map);
  data.cell(2, k).setText("k5");
  hashed.removeAt(2);
  EXPECT_EQ(hashed.find(keyOf("k5")), 4);
  EXPECT_EQ(lookupOutcome(hashed, data, k, "k5"), "found");
}

// A map that cannot hold a table: lookups scan, changes to keys are
// refused, other cells can still be written.
TEST(HashViewer, ScansWhenTheMapCannotHoldATable) {
  c4_ViewHandle data = dataOf(numberedKeys(10));
  c4_ViewHandle textMap = propertyList({c4_StringProp("_H"), R});
  const std::vector<c4_ViewHandle> hashedViews = {data.hashed(textMap),
                                                  data.hashed(data)};
  for (c4_ViewHandle hashed : hashedViews) {
    EXPECT_EQ(hashed.find(keyOf("k4")), 4);
    EXPECT_EQ(hashed.find(keyOf("k12")), -1);
    int first = 0;
    int count = 10;
    EXPECT_EQ(hashed.narrowSearch(keyOf("k4"), first, count), 0);
    EXPECT_EQ(count, 10);
    EXPECT_FALSE(hashed.cell(4, k).setText("k5"));
    EXPECT_EQ(hashed.append(entry("k12", 1)), -1);
    EXPECT_TRUE(hashed.cell(4, v).setInt(40));
    EXPECT_EQ(data.rowCount(), 10);
    EXPECT_EQ(propNamesOf(data), "k,v");
  }
  EXPECT_EQ(data.cell(4, v).asInt(), 40);
}
