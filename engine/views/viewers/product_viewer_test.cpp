// Tests for products (c4_ViewHandle::product, c4_ProductViewer): layout,
// row order, empty sides, row counts past INT_MAX, and refused changes.

#include "views/viewers/product_viewer.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

// a is only on the left and c only on the right, while b is on both sides in the first test.
const c4_IntProp a("a");
const c4_IntProp b("b");
const c4_IntProp c("c");

}  // namespace

// The other view's rows vary fastest: each left row is repeated once for each of the 3 right rows.
TEST(ProductViewer, PairsEveryRowWithEveryRowOfTheOther) {
  const c4_ViewHandle left = intTable({a, b}, {{1, 10}, {2, 20}});
  // b is shared: the product shows the left view's b.
  const c4_ViewHandle right = intTable({c, b}, {{7, 0}, {8, 0}, {9, 0}});
  const c4_ViewHandle product = left.product(right);
  EXPECT_EQ(propNamesOf(product), "a,b,c");
  EXPECT_EQ(intRowsOf(product, {a, b, c}), (IntRows{{1, 10, 7},
                                                    {1, 10, 8},
                                                    {1, 10, 9},
                                                    {2, 20, 7},
                                                    {2, 20, 8},
                                                    {2, 20, 9}}));
}

TEST(ProductViewer, AnEmptySideGivesNoRows) {
  const c4_ViewHandle rows = intTable({a}, {{1}, {2}});
  const c4_ViewHandle empty = propertyList({c});
  EXPECT_EQ(rows.product(empty).rowCount(), 0);
  EXPECT_EQ(empty.product(rows).rowCount(), 0);
  // Row 0 is out of range, so the read is refused and the cell shows the default 0.
  EXPECT_EQ(rows.product(empty).cell(0, a).asInt(), 0);
}

// The row count and mapping use the current counts, so appends to either side give 2 × 2 rows, and
// emptying the right side leaves 0 rows with default reads.
TEST(ProductViewer, FollowsBothViews) {
  c4_ViewHandle left = intTable({a}, {{1}});
  c4_ViewHandle right = intTable({c}, {{5}});
  const c4_ViewHandle product = left.product(right);
  right.append(c4_RowValue::of(c, 6));
  left.append(c4_RowValue::of(a, 2));
  EXPECT_EQ(intRowsOf(product, {a, c}),
            (IntRows{{1, 5}, {1, 6}, {2, 5}, {2, 6}}));
  right.setRowCount(0);
  EXPECT_EQ(product.rowCount(), 0);
  EXPECT_EQ(product.cell(1, c).asInt(), 0);
}

// 65536 × 65536 is more than INT_MAX. Row INT_MAX - 1 = 2147483646 is 32767 × 65536 + 65534, so it
// maps to left row 32767 and right row 65534.
TEST(ProductViewer, RowCountsPastIntMaxAreClamped) {
  c4_ViewHandle left(a);
  c4_ViewHandle right(c);
  ASSERT_TRUE(left.setRowCount(65536));
  ASSERT_TRUE(right.setRowCount(65536));
  left.cell(32767, a).setInt(3);
  right.cell(65534, c).setInt(4);  // (INT_MAX - 1) % 65536
  const c4_ViewHandle product = left.product(right);
  ASSERT_EQ(product.rowCount(), INT_MAX);
  EXPECT_EQ(product.cell(INT_MAX - 1, a).asInt(), 3);
  EXPECT_EQ(product.cell(INT_MAX - 1, c).asInt(), 4);
}

// The product overrides only rowCount and readItem, so cell writes, inserts and removals all fail,
// and both sources stay as they were.
TEST(ProductViewer, RefusesEveryChange) {
  c4_ViewHandle left = intTable({a}, {{1}, {2}});
  c4_ViewHandle right = intTable({c}, {{5}});
  c4_ViewHandle product = left.product(right);
  EXPECT_FALSE(product.cell(0, a).setInt(9));
  EXPECT_FALSE(product.cell(0, c).setInt(9));
  EXPECT_FALSE(product.insertAt(0, c4_RowValue::of(a, 3)));
  product.removeAt(0, 1);
  EXPECT_EQ(intsOf(left, a), (std::vector<int>{1, 2}));
  EXPECT_EQ(intsOf(right, c), (std::vector<int>{5}));
}
