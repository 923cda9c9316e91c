// Tests for c4_RawArray and the element arrays on it: reallocation steps,
// zero-filled growth, inserting and removing in the middle.

#include "core/raw_array.h"

#include <gtest/gtest.h>

#include "core/element_array.h"

TEST(RawArrayTest, IntArrayReallocatesPer64ByteBlockWhileSmall) {
  c4_IntArray a;
  int reallocations = 0;
  auto addCounting = [&](int value) {
    const int64_t before = a.raw().byteCapacity();
    a.add(value);
    if (a.raw().byteCapacity() != before) ++reallocations;
  };
  for (int i = 0; i < 16; ++i) addCounting(i);
  EXPECT_EQ(reallocations, 1);
  EXPECT_EQ(a.raw().byteCapacity(), 64);
  addCounting(16);
  EXPECT_EQ(reallocations, 2);
  EXPECT_EQ(a.raw().byteCapacity(), 128);
  a.removeAt(16);
  EXPECT_EQ(a.raw().byteCapacity(), 64);  // shrinks with the block count
  a.setCount(0);
  EXPECT_EQ(a.raw().byteCapacity(), 0);
}

TEST(RawArrayTest, LargeArraysGrowGeometrically) {
  c4_IntArray a;
  int reallocations = 0;
  int64_t capacity = 0;
  const int n = 1 << 20;
  for (int i = 0; i < n; ++i) {
    a.add(i);
    if (a.raw().byteCapacity() != capacity) {
      ++reallocations;
      capacity = a.raw().byteCapacity();
    }
  }
  // 64 linear steps up to 4 KiB, then a factor of 1.5 up to 4 MiB.
  EXPECT_LT(reallocations, 64 + 40);
  EXPECT_EQ(a.elementAt(n - 1), n - 1);
  EXPECT_EQ(capacity % 64, 0);

  a.setCount(n / 8);  // well below a quarter: the storage shrinks
  EXPECT_LT(a.raw().byteCapacity(), capacity / 4 + 64);
  EXPECT_EQ(a.elementAt(n / 8 - 1), n / 8 - 1);
}

TEST(RawArrayTest, GrowthIsZeroFilledEvenAfterShrinking) {
  c4_RawArray raw;
  raw.setByteLength(10);
  for (int i = 0; i < 10; ++i) raw.data()[i] = 0xff;
  raw.setByteLength(2);  // same block: storage kept, stale bytes remain
  raw.setByteLength(10);
  for (int i = 2; i < 10; ++i) EXPECT_EQ(raw.data()[i], 0) << i;
  raw.ensureByteLength(4);
  EXPECT_EQ(raw.byteLength(), 10);
}

TEST(RawArrayTest, InsertAndRemoveInTheMiddle) {
  c4_IntArray a;
  for (int i = 0; i < 5; ++i) a.add(i * 10);
  a.insertAt(2, 7, 3);
  const int32_t afterInsert[] = {0, 10, 7, 7, 7, 20, 30, 40};
  ASSERT_EQ(a.count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.elementAt(i), afterInsert[i]);
  a.removeAt(1, 4);
  const int32_t afterRemove[] = {0, 20, 30, 40};
  ASSERT_EQ(a.count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.elementAt(i), afterRemove[i]);
}

TEST(RawArrayTest, RemovePastTheEndIsClamped) {
  c4_RawArray raw;
  raw.setByteLength(8);
  raw.removeBytes(6, 100);
  EXPECT_EQ(raw.byteLength(), 6);
  raw.removeBytes(50, 1);
  EXPECT_EQ(raw.byteLength(), 6);
}

TEST(RawArrayTest, CopiesAreIndependent) {
  c4_PointerList a;
  int x = 0;
  a.add(&x);
  c4_PointerList b(a);
  b.setAt(0, nullptr);
  EXPECT_EQ(a.elementAt(0), &x);
  EXPECT_EQ(b.elementAt(0), nullptr);
}
