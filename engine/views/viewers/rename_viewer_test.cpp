// Tests for renamed views (c4_ViewHandle::rename, c4_RenameViewer):
// layouts in the ordinary and the degenerate cases, reads and writes.

#include "views/viewers/rename_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

// z is never a column of the source: reading it gives 0, and renaming onto it shows a column under
// a name the source lacks.
const c4_IntProp a("a");
const c4_IntProp b("b");
const c4_IntProp c("c");
const c4_IntProp z("z");

}  // namespace

TEST(RenameViewer, ReplacesThePropertyInPlace) {
  struct Case {
    const char* what;
    c4_Prop from, to;
    std::string layout;
    IntRows rows;  // a, b, c, z of each row
  };
  // Renaming a onto c shows c holding a's values, 1 and 4, while the source's own c column is
  // hidden; renaming c onto a keeps a's column and drops c, whose values then read as 0.
  const Case cases[] = {
      {"middle column", b, z, "a,z,c", {{1, 0, 3, 2}, {4, 0, 6, 5}}},
      {"first column", a, z, "z,b,c", {{0, 2, 3, 1}, {0, 5, 6, 4}}},
      {"property the view lacks", z, a, "a,b,c", {{1, 2, 3, 0}, {4, 5, 6, 0}}},
      {"onto a later column: it is shown once",
       a,
       c,
       "c,b",
       {{0, 2, 1, 0}, {0, 5, 4, 0}}},
      {"onto an earlier column: it is shown once",
       c,
       a,
       "a,b",
       {{1, 2, 0, 0}, {4, 5, 0, 0}}},
      {"onto itself", b, b, "a,b,c", {{1, 2, 3, 0}, {4, 5, 6, 0}}},
  };
  const c4_ViewHandle source = intTable({a, b, c}, {{1, 2, 3}, {4, 5, 6}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const c4_ViewHandle renamed = source.rename(k.from, k.to);
    EXPECT_EQ(propNamesOf(renamed), k.layout);
    // Every case reads all four properties, so a column that is not shown reads as 0 and is still
    // checked.
    EXPECT_EQ(intRowsOf(renamed, {a, b, c, z}), k.rows);
  }
}

TEST(RenameViewer, WritesReachTheSourceColumn) {
  c4_ViewHandle source = intTable({a, b}, {{1, 2}});
  // b is shown as z, so writing z reaches the source's b column, as the 7 below confirms.
  c4_ViewHandle renamed = source.rename(b, z);
  EXPECT_TRUE(renamed.cell(0, z).setInt(7));
  EXPECT_FALSE(renamed.cell(0, b).setInt(8));  // not shown
  EXPECT_FALSE(renamed.cell(1, a).setInt(8));  // no such row
  EXPECT_EQ(intRowsOf(source, {a, b}), (IntRows{{1, 7}}));
  // Renaming leaves the source's own layout as it was.
  EXPECT_EQ(propNamesOf(source), "a,b");
  // Rows cannot be inserted or removed through a rename: the insert fails and the removal leaves
  // the one row.
  EXPECT_FALSE(renamed.insertAt(0, c4_RowValue::of(a, 1)));
  renamed.removeAt(0, 1);
  EXPECT_EQ(source.rowCount(), 1);
}
