// Tests for remapped views (c4_ViewHandle::remapWith, c4_RemapWithViewer):
// rows in the map's order, entries that name no row, writes.

#include "views/viewers/remap_with_viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

const c4_IntProp a("a");
const c4_IntProp at("at");
const c4_Prop wide('L', "wide");

using Ints = std::vector<int>;

}  // namespace

TEST(RemapWithViewer, ShowsTheRowsTheMapNames) {
  const c4_ViewHandle source = viewOfInts(a, {10, 11, 12, 13});
  // Map entry i names the source row shown as row i: 3, 0, 0, 2 gives 13, 10, 10, 12, so a row may
  // be named twice and another not at all.
  const c4_ViewHandle map = viewOfInts(at, {3, 0, 0, 2});
  const c4_ViewHandle remapped = source.remapWith(map);
  // The map's column at is not shown; the remapped view has only the source's property.
  EXPECT_EQ(propNamesOf(remapped), "a");
  EXPECT_EQ(intsOf(remapped, a), (Ints{13, 10, 10, 12}));
}

TEST(RemapWithViewer, EntriesThatNameNoRowReadAsDefaultsAndTakeNoWrites) {
  c4_ViewHandle source = viewOfInts(a, {10, 11, 12});
  // -1 lies before the source, 3 at its end and 2147483647, the largest int, far past it, so only
  // the entry 1 names a row (value 11).
  c4_ViewHandle map = viewOfInts(at, {-1, 1, 3, 2147483647});
  c4_ViewHandle remapped = source.remapWith(map);
  EXPECT_EQ(intsOf(remapped, a), (Ints{0, 11, 0, 0}));
  // Rows 0, 2 and 3 map to no source row, and 4 and -1 lie outside the remapped view itself, so
  // every write here fails.
  for (int row : {0, 2, 3, 4, -1})
    EXPECT_FALSE(remapped.cell(row, a).setInt(7));
  EXPECT_EQ(intsOf(source, a), (Ints{10, 11, 12}));

  // The source shrinking under an entry makes it name nothing.
  source.removeAt(1, 2);
  // After removing rows 1 and 2 only row 0 is left, so entry 1 now names nothing either and all
  // four entries read 0.
  EXPECT_EQ(intsOf(remapped, a), (Ints{0, 0, 0, 0}));
}

TEST(RemapWithViewer, AMapOfLongsOrWithoutPropertiesIsRead) {
  const c4_ViewHandle source = viewOfInts(a, {10, 11, 12});
  c4_ViewHandle longs(wide);
  // A map held in a long column: 1 << 32 does not fit an int and reads as no row, between the
  // entries 2 and 0 that do.
  for (int64_t i : {int64_t{2}, int64_t{1} << 32, int64_t{0}}) {
    c4_RowValue row;
    row.cell(wide).setLong(i);
    longs.append(row);
  }
  EXPECT_EQ(intsOf(source.remapWith(longs), a), (Ints{12, 0, 10}));
  c4_ViewHandle bare;
  // A map with two rows and no properties gives each entry no row, so both rows read the default.
  bare.setRowCount(2);
  EXPECT_EQ(intsOf(source.remapWith(bare), a), (Ints{0, 0}));
}

TEST(RemapWithViewer, WritesReachTheMappedRowAndRowsCannotChange) {
  c4_ViewHandle source = viewOfInts(a, {10, 11, 12});
  c4_ViewHandle map = viewOfInts(at, {2, 2, 0});
  c4_ViewHandle remapped = source.remapWith(map);
  // Remapped row 1 maps to source row 2, so the write lands there and shows through both map
  // entries 0 and 1 that name it.
  EXPECT_TRUE(remapped.cell(1, a).setInt(99));
  EXPECT_EQ(intsOf(source, a), (Ints{10, 11, 99}));
  EXPECT_EQ(intsOf(remapped, a), (Ints{99, 99, 10}));
  // Rows cannot change through a remap: the insert is refused and the removal below leaves source
  // and map at three rows each.
  EXPECT_FALSE(remapped.insertAt(0, c4_RowValue::of(a, 1)));
  remapped.removeAt(0, 1);
  EXPECT_EQ(source.rowCount(), 3);
  EXPECT_EQ(map.rowCount(), 3);
}
