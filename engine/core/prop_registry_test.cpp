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
