// Tests for groupings (c4_ViewHandle::groupBy and countBy,
// c4_GroupByViewer): which groups are found (against a plain count, over
// many arrangements of keys), the layout, the group views, result
// properties of other types, snapshots whose source shrinks, and refused
// changes.

#include "views/viewers/group_by_viewer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

const c4_IntProp k("k");
const c4_IntProp j("j");
const c4_IntProp v("v");
const c4_StringProp name("name");
const c4_IntProp count("count");
const c4_ViewProp rows("rows");

}  // namespace

TEST(GroupByViewer, CountsEachDistinctKeyAscending) {
  struct Case {
    const char* what;
    IntRows source;  // k, j, v
    std::vector<c4_Prop> keys;
    std::string layout;
    IntRows groups;  // k, j, count
  };
  const Case cases[] = {
      {"one key",
       {{2, 0, 1}, {1, 0, 2}, {2, 0, 3}},
       {k},
       "k,count",
       {{1, 0, 1}, {2, 0, 2}}},
      {"all rows share the key",
       {{5, 1, 1}, {5, 2, 2}, {5, 3, 3}},
       {k},
       "k,count",
       {{5, 0, 3}}},
      {"two keys",
       {{1, 2, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}},
       {k, j},
       "k,j,count",
       {{0, 2, 1}, {1, 1, 1}, {1, 2, 2}}},
      {"keys in another order",
       {{1, 2, 0}, {1, 1, 0}, {0, 2, 0}},
       {j, k},
       "j,k,count",
       {{1, 1, 1}, {0, 2, 1}, {1, 2, 1}}},
      {"no rows", {}, {k}, "k,count", {}},
      {"no keys: one group", {{1, 0, 0}, {2, 0, 0}}, {}, "count", {{0, 0, 2}}},
      {"a key the view lacks: one group",
       {{1, 0, 0}, {2, 0, 0}},
       {c4_IntProp("absent")},
       "absent,count",
       {{0, 0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const c4_ViewHandle source = intTable({k, j, v}, c.source);
    const c4_ViewHandle groups = source.countBy(propertyList(c.keys), count);
    EXPECT_EQ(propNamesOf(groups), c.layout);
    EXPECT_EQ(intRowsOf(groups, {k, j, count}), c.groups);
  }
}

// Sorted keys with runs of every length at every offset, so that the
// halving scan meets starts at the ends and middles of its ranges.
TEST(GroupByViewer, FindsEveryGroupStartOfManyArrangements) {
  for (int seed = 1; seed <= 60; ++seed) {
    IntRows source;
    std::map<int, int> expected;
    unsigned state = static_cast<unsigned>(seed);
    const int n = seed % 37;
    for (int i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      // Few distinct keys for some seeds, many for others.
      const int key = static_cast<int>((state >> 16) % (seed % 7 == 0 ? 2 : 9));
      source.push_back({key, 0, i});
      ++expected[key];
    }
    IntRows groups;
    for (const auto& [key, n_rows] : expected) groups.push_back({key, n_rows});
    SCOPED_TRACE("seed " + std::to_string(seed));
    const c4_ViewHandle counted =
        intTable({k, j, v}, source).countBy(propertyList({k}), count);
    EXPECT_EQ(intRowsOf(counted, {k, count}), groups);
  }
}

TEST(GroupByViewer, TextKeysGroupIgnoringCase) {
  const c4_ViewHandle source =
      viewOfTexts(name, {"bob", "Alice", "BOB", "alice", "carol"});
  const c4_ViewHandle groups = source.countBy(propertyList({name}), count);
  ASSERT_EQ(groups.rowCount(), 3);
  EXPECT_EQ(intsOf(groups, count), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(std::string(groups.cell(2, name).asText()), "carol");
}

TEST(GroupByViewer, EachGroupsViewHoldsItsOtherColumnsInOrder) {
  // Source columns v, k, j: the groups hold v and j, sorted by them.
  c4_ViewHandle source = intTable(
      {v, k, j}, {{9, 2, 1}, {3, 1, 0}, {7, 2, 0}, {1, 2, 5}, {7, 2, 0}});
  const c4_ViewHandle groups = source.groupBy(propertyList({k}), rows);
  EXPECT_EQ(propNamesOf(groups), "k,rows");
  ASSERT_EQ(groups.rowCount(), 2);
  const c4_ViewHandle first = groups.cell(0, rows).asView();
  const c4_ViewHandle second = groups.cell(1, rows).asView();
  EXPECT_EQ(propNamesOf(second), "v,j");
  EXPECT_EQ(intRowsOf(first, {v, j}), (IntRows{{3, 0}}));
  EXPECT_EQ(intRowsOf(second, {v, j}),
            (IntRows{{1, 5}, {7, 0}, {7, 0}, {9, 1}}));
  EXPECT_EQ(groups.cell(1, rows).size(), 4);

  // The group views read through to the source.
  source.cell(0, j).setInt(8);
  EXPECT_EQ(second.cell(3, j).asInt(), 8);
}

TEST(GroupByViewer, GroupCellsCanBeComparedWithEachOther) {
  const c4_ViewHandle source =
      intTable({k, v}, {{1, 5}, {2, 4}, {3, 5}, {4, 3}, {4, 9}});
  const c4_ViewHandle groups = source.groupBy(propertyList({k}), rows);
  // Sorting on the group views compares two of them at a time.
  const c4_ViewHandle byRows = groups.sortedOn(propertyList({rows}));
  EXPECT_EQ(intsOf(byRows, k), (std::vector<int>{4, 2, 1, 3}));
  EXPECT_EQ(
      groups.cell(0, rows).asView().compare(groups.cell(2, rows).asView()), 0);
}

TEST(GroupByViewer, ResultPropertiesOfOtherKinds) {
  const c4_ViewHandle source = intTable({k, v}, {{1, 5}, {1, 6}, {2, 7}});
  // A 64-bit count.
  const c4_Prop wide('L', "wide");
  const c4_ViewHandle longs = source.countBy(propertyList({k}), wide);
  EXPECT_EQ(longs.cell(0, wide).asLong(), 2);
  // A text result has no value.
  const c4_ViewHandle texts = source.groupBy(propertyList({k}), name);
  EXPECT_EQ(propNamesOf(texts), "k,name");
  EXPECT_EQ(std::string(texts.cell(0, name).asText()), "");
  // A result that is a key shows as the key.
  const c4_ViewHandle keyed = source.countBy(propertyList({k, v}), k);
  EXPECT_EQ(propNamesOf(keyed), "k,v");
  EXPECT_EQ(intRowsOf(keyed, {k, v}), (IntRows{{1, 5}, {1, 6}, {2, 7}}));
}

TEST(GroupByViewer, ASourceThatLosesRowsReadsAsDefaults) {
  c4_ViewHandle source = intTable({k, v}, {{1, 5}, {1, 6}, {2, 7}});
  const c4_ViewHandle counted = source.countBy(propertyList({k}), count);
  const c4_ViewHandle grouped = source.groupBy(propertyList({k}), rows);
  source.removeAt(1, 2);
  // The groups stay as found; rows gone from the source read as defaults.
  ASSERT_EQ(counted.rowCount(), 2);
  EXPECT_EQ(counted.cell(1, k).asInt(), 0);
  EXPECT_EQ(counted.cell(1, count).asInt(), 1);
  EXPECT_EQ(grouped.cell(1, rows).asView().rowCount(), 0);
  source.setRowCount(0);
  EXPECT_EQ(intRowsOf(counted, {k}), (IntRows{{0}, {0}}));
}

TEST(GroupByViewer, RefusesEveryChange) {
  c4_ViewHandle source = intTable({k, v}, {{1, 5}, {2, 6}});
  c4_ViewHandle groups = source.countBy(propertyList({k}), count);
  EXPECT_FALSE(groups.cell(0, k).setInt(9));
  EXPECT_FALSE(groups.cell(0, count).setInt(9));
  EXPECT_FALSE(groups.insertAt(0, c4_RowValue::of(k, 3)));
  groups.removeAt(0, 1);
  EXPECT_EQ(intRowsOf(source, {k, v}), (IntRows{{1, 5}, {2, 6}}));
  EXPECT_EQ(groups.rowCount(), 2);
}
