// Tests for c4_PropRegistry: case-insensitive ids, reuse of freed ids, the
// table limit, and concurrent use of the process-wide registry.

#include "core/prop_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/prop.h"

TEST(PropRegistryTest, NamesEqualIgnoringCaseShareAnId) {
  c4_PropRegistry registry;
  const int first = registry.assign("Name");
  EXPECT_EQ(registry.assign("name"), first);
  EXPECT_EQ(registry.assign("NAME"), first);
  EXPECT_EQ(registry.nameOf(first), "Name");
  EXPECT_NE(registry.assign("other"), first);
}

TEST(PropRegistryTest, FreedIdKeepsItsNameUntilReassigned) {
  c4_PropRegistry registry;
  const int a = registry.assign("a");
  const int b = registry.assign("b");
  const int c = registry.assign("c");
  registry.addUse(c, -1);
  registry.addUse(a, -1);

  // The old name comes back to its old id while it is still there.
  EXPECT_EQ(registry.assign("A"), a);
  EXPECT_EQ(registry.nameOf(a), "a");

  // A new name takes the lowest freed id and replaces the old name.
  registry.addUse(a, -1);
  EXPECT_EQ(registry.assign("d"), a);
  EXPECT_EQ(registry.nameOf(a), "d");
  EXPECT_EQ(registry.assign("e"), c);
  // With no freed id left, the table grows.
  EXPECT_EQ(registry.assign("f"), c + 1);
  // "a" lost its slot, so it is a new name now.
  EXPECT_EQ(registry.assign("a"), c + 2);
  EXPECT_EQ(registry.assign("b"), b);
}

TEST(PropRegistryTest, FullTableGivesNoId) {
  c4_PropRegistry registry(2);
  const int x = registry.assign("x");
  EXPECT_EQ(registry.assign("y"), 1);
  EXPECT_EQ(registry.assign("z"), c4_PropRegistry::kNoId);
  EXPECT_EQ(registry.assign("X"), x);  // known names still resolve
  registry.addUse(x, -1);
  registry.addUse(x, -1);
  EXPECT_EQ(registry.assign("z"), x);
  registry.addUse(c4_PropRegistry::kNoId, -1);  // ignored
  EXPECT_TRUE(registry.nameOf(c4_PropRegistry::kNoId).isEmpty());
}

TEST(PropRegistryTest, ReleaseAllForgetsNames) {
  c4_PropRegistry registry;
  const int id = registry.assign("gone");
  registry.releaseAll();
  EXPECT_TRUE(registry.nameOf(id).isEmpty());
  registry.addUse(id, -1);  // a property outliving the tables: ignored
  EXPECT_EQ(registry.assign("new"), 0);
}

TEST(PropTest, CopiesAndAssignmentHoldTheId) {
  const std::string name = "PropTest_unique_name_1";
  int id;
  {
    c4_Prop p('I', name.c_str());
    id = p.propId();
    c4_Prop copy(p);
    c4_Prop assigned('S', "PropTest_unique_name_2");
    assigned = p;
    assigned = assigned;
    EXPECT_EQ(assigned.propId(), id);
    EXPECT_EQ(assigned.typeCode(), 'I');
    c4_StringProp differentType(name.c_str());
    EXPECT_EQ(differentType.propId(), id);
    EXPECT_EQ(differentType.typeCode(), 'S');
    EXPECT_EQ(c4_ViewProp("PROPTEST_UNIQUE_NAME_1").propName(), name.c_str());
  }
  // Nothing holds the id now, yet the name still maps to it.
  EXPECT_EQ(c4_IntProp(name.c_str()).propId(), id);
}

TEST(PropTest, ConcurrentRegistrationIsConsistent) {
  constexpr int kThreads = 4;
  constexpr int kNames = 200;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      // Each thread holds its properties while checking them; the threads
      // register the same names in different letter case.
      std::vector<c4_Prop> held;
      std::vector<std::string> names;
      for (int i = 0; i < kNames; ++i) {
        std::string name = "PropTest_thread_" + std::to_string(i);
        if (t % 2) name[0] = 'p';
        held.emplace_back('I', name.c_str());
        held.push_back(held.back());  // a copy
        names.push_back(name);
      }
      std::set<int> distinct;
      for (int i = 0; i < kNames; ++i) {
        const c4_Prop& p = held[static_cast<size_t>(2 * i)];
        distinct.insert(p.propId());
        if (p.propName().compareNoCase(names[i].c_str()) != 0) ++mismatches[t];
      }
      if (distinct.size() != kNames) ++mismatches[t];
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

// Threads take and drop uses of one held id without the lock while other
// names come and go in a table so small that freed ids are reused all the
// time. A count that went to or from 0 outside the lock would either hand
// the held id to another name or lose a freed id for good.
TEST(PropRegistryTest, ConcurrentUsesKeepIdsBoundAndFreedIdsReusable) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  constexpr int kSlots = 8;
  c4_PropRegistry registry(kSlots);
  const int held = registry.assign("held");
  std::vector<int> faults(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, held, &registry, &faults] {
      const std::string churn = "churn" + std::to_string(t);
      for (int i = 0; i < kRounds; ++i) {
        registry.addUse(held, +1);  // a copy of a held property
        const int id = registry.assign(churn.c_str());
        if (id == c4_PropRegistry::kNoId || id == held) ++faults[t];
        registry.addUse(id, +1);
        registry.addUse(id, -1);
        registry.addUse(id, -1);  // the churn name's last use
        if (i % 256 == 0 && registry.nameOf(held) != "held") ++faults[t];
        registry.addUse(held, -1);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << t;

  EXPECT_EQ(registry.useCount(held), 1);
  EXPECT_EQ(registry.nameOf(held), "held");
  // Every other id is free again: new names fill exactly the rest.
  std::set<int> fresh;
  for (int i = 0; i < kSlots - 1; ++i)
    fresh.insert(registry.assign(("fresh" + std::to_string(i)).c_str()));
  EXPECT_EQ(fresh.size(), static_cast<size_t>(kSlots - 1));
  EXPECT_EQ(fresh.count(held), 0u);
  EXPECT_EQ(fresh.count(c4_PropRegistry::kNoId), 0u);
  EXPECT_EQ(registry.assign("one too many"), c4_PropRegistry::kNoId);
}

TEST(PropRegistryTest, UnbalancedReleasesStopAtZero) {
  c4_PropRegistry registry(2);
  const int a = registry.assign("a");
  registry.addUse(a, -1);
  registry.addUse(a, -1);  // one release too many
  EXPECT_EQ(registry.useCount(a), 0);
  registry.addUse(a, +1);  // counted again, no longer free
  EXPECT_EQ(registry.useCount(a), 1);
  EXPECT_EQ(registry.assign("b"), 1);
  EXPECT_EQ(registry.assign("c"), c4_PropRegistry::kNoId);
  EXPECT_EQ(registry.useCount(c4_PropRegistry::kNoId), 0);
}

// Copies of process-wide properties made and dropped on several threads
// leave the counts where they were.
TEST(PropTest, ConcurrentCopiesBalanceTheCount) {
  const c4_IntProp shared("PropTest_shared_copies");
  c4_PropRegistry& registry = c4_PropRegistry::instance();
  const int before = registry.useCount(shared.propId());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 10000; ++i) {
        c4_Prop copy(shared);
        c4_Prop other('S', "PropTest_other_copies");
        other = copy;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(registry.useCount(shared.propId()), before);
  EXPECT_EQ(shared.propName(), "PropTest_shared_copies");
}
