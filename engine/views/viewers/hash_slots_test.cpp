// Tests for the table of hashed views (c4_HashSlots): sizes and
// polynomials, the probe order that stored maps depend on, the layout of
// a new table, and how maps of the wrong shape and damaged slots are
// recognised.

#include "views/viewers/hash_slots.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "testing/viewer_fixtures.h"

namespace {

const c4_IntProp H("_H");
const c4_IntProp R("_R");

using Slot = c4_HashSlots::Slot;

// The slots a probe for hash visits in a table of size.
std::vector<int> probeOf(int32_t hash, int size) {
  std::vector<int> slots;
  c4_HashSlots::Probe probe(hash, size);
  do {
    slots.push_back(probe.slot());
  } while (probe.next());
  return slots;
}

c4_ViewHandle newTable(int size) {
  c4_ViewHandle map;
  c4_HashSlots slots(map);
  EXPECT_TRUE(slots.reset(size));
  return map;
}

}  // namespace

TEST(HashSlots, SizesArePowersOfTwoAboveTheRowsUpTo2To30) {
  const struct {
    int64_t minUsed;
    int size;
  } cases[] = {
      {-5, 4},      {0, 4},        {3, 4},       {4, 8},
      {7, 8},       {8, 16},       {1000, 1024}, {(1 << 30) - 1, 1 << 30},
      {1 << 30, 0}, {INT64_MAX, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c4_HashSlots::sizeFor(c.minUsed), c.size) << c.minUsed;
}

TEST(HashSlots, EverySizeHasAPrimitivePolynomial) {
  for (int64_t size = 4; size <= c4_HashSlots::kMaxSize; size *= 2) {
    const uint32_t p = c4_HashSlots::polynomialFor(static_cast<int>(size));
    // Degree log2(size), with a constant term.
    ASSERT_NE(p & size, 0u) << size;
    ASSERT_LT(p, 2 * size) << size;
    ASSERT_EQ(p & 1, 1u) << size;
    if (size > (1 << 16)) continue;
    // Primitive: doubling 1 runs through every nonzero value first.
    uint32_t incr = 1;
    int64_t steps = 0;
    do {
      incr <<= 1;
      if (incr >= size) incr ^= p;
      ++steps;
    } while (incr != 1 && steps < size);
    EXPECT_EQ(steps, size - 1) << size;
  }
  for (const int size : {-4, 0, 2, 3, 6, 12, (1 << 30) + 1, INT_MAX})
    EXPECT_EQ(c4_HashSlots::polynomialFor(size), 0) << size;
}

TEST(HashSlots, ProbesInTheOrderStoredMapsRelyOn) {
  const std::vector<int> slots = probeOf(0, 8);
  ASSERT_EQ(slots.size(), 16u);  // 2N slots, then the probe ends
  EXPECT_EQ(std::vector<int>(slots.begin(), slots.begin() + 8),
            (std::vector<int>{7, 6, 3, 4, 6, 2, 5, 3}));
  // A hash starts at its complement and steps by hash ^ hash >>> 3.
  EXPECT_EQ(probeOf(-1, 4).front(), 0);
  EXPECT_EQ(probeOf(0x12345678, 1024)[0], ~0x12345678 & 1023);
  EXPECT_EQ(probeOf(0x12345678, 1024)[1],
            (~0x12345678 + (0x12345678 ^ (0x12345678 >> 3))) & 1023);
  // The slots repeat after 2(N - 1) steps, so the probe has seen all it
  // can reach.
  for (const int size : {4, 64, 1024}) {
    for (const int32_t hash : {1, -7, 0x2468ace0}) {
      const std::vector<int> all = probeOf(hash, size);
      EXPECT_EQ(all[0], all[2 * (size - 1)]);
      EXPECT_EQ(all[1], all[2 * size - 1]);
    }
  }
}

TEST(HashSlots, ANewTableHasNPlusOneRowsAndThePolynomialLast) {
  for (const int size : {4, 8, 64}) {
    c4_ViewHandle map = newTable(size);
    ASSERT_EQ(map.rowCount(), size + 1);
    EXPECT_EQ(propNamesOf(map), "_H,_R");
    for (int i = 0; i < size; ++i) {
      EXPECT_EQ(map.cell(i, H).asInt(), 0);
      EXPECT_EQ(map.cell(i, R).asInt(), -1);
    }
    EXPECT_EQ(map.cell(size, H).asInt(), c4_HashSlots::polynomialFor(size));
    EXPECT_EQ(map.cell(size, R).asInt(), 0);
    c4_HashSlots slots(map);
    EXPECT_TRUE(slots.check());
    EXPECT_EQ(slots.size(), size);
    EXPECT_EQ(slots.freedCount(), 0);
  }
}

TEST(HashSlots, RecognisesMapsOfTheWrongShape) {
  const struct {
    const char* what;
    std::function<void(c4_ViewHandle&)> damage;
  } cases[] = {
      {"a row too many", [](c4_ViewHandle& m) { m.setRowCount(10); }},
      {"a row too few", [](c4_ViewHandle& m) { m.setRowCount(8); }},
      {"polynomial 0", [](c4_ViewHandle& m) { m.cell(8, H).setInt(0); }},
      {"polynomial of another size",
       [](c4_ViewHandle& m) { m.cell(8, H).setInt(19); }},
      {"no rows", [](c4_ViewHandle& m) { m.setRowCount(0); }},
  };
  for (const auto& c : cases) {
    c4_ViewHandle map = newTable(8);
    c.damage(map);
    c4_HashSlots slots(map);
    EXPECT_FALSE(slots.check()) << c.what;
    EXPECT_EQ(slots.size(), 0) << c.what;
  }

  // Properties of another type, or missing: no table can be made there.
  const std::vector<std::vector<c4_Prop>> layouts = {
      {c4_StringProp("_H"), R},
      {H, c4_Prop('L', "_R")},
      {H},
  };
  for (const std::vector<c4_Prop>& layout : layouts) {
    c4_ViewHandle map = intTable(layout, {});
    c4_HashSlots slots(map);
    EXPECT_FALSE(slots.check()) << propNamesOf(map);
    if (layout.size() == 2) {
      EXPECT_FALSE(slots.reset(4)) << propNamesOf(map);
    }
  }
}

TEST(HashSlots, TellsSlotKindsApartAndShiftsRowsInUse) {
  c4_ViewHandle map = newTable(8);
  c4_HashSlots slots(map);
  ASSERT_TRUE(slots.check());
  const Slot stored[] = {{0, -1}, {-1, -1}, {5, 0},         {0, 3},
                         {0, -5}, {7, -1},  {9, INT32_MAX}, {4, 6}};
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(slots.setSlot(i, stored[i]));
  const struct {
    bool neverUsed, freed, inUse;
  } kinds[] = {{true, false, false}, {false, true, false}, {false, false, true},
               {false, false, true}, {false, true, false}, {false, true, false},
               {false, false, true}, {false, false, true}};
  for (int i = 0; i < 8; ++i) {
    const Slot slot = slots.slot(i);
    EXPECT_EQ(slot.neverUsed(), kinds[i].neverUsed) << i;
    EXPECT_EQ(slot.freed(), kinds[i].freed) << i;
    EXPECT_EQ(slot.inUse(), kinds[i].inUse) << i;
  }
  EXPECT_TRUE(slots.slot(9).inUse());  // past the map: no row there
  EXPECT_EQ(slots.slot(9).row, INT32_MAX);

  slots.shiftRows(3, 1);
  std::vector<int> rows;
  for (int i = 0; i < 8; ++i) rows.push_back(slots.slot(i).row);
  EXPECT_EQ(rows, (std::vector<int>{-1, -1, 0, 4, -5, -1, INT32_MAX, 7}));
  slots.shiftRows(1, -1);
  rows.clear();
  for (int i = 0; i < 8; ++i) rows.push_back(slots.slot(i).row);
  EXPECT_EQ(rows, (std::vector<int>{-1, -1, 0, 3, -5, -1, INT32_MAX - 1, 6}));
}
