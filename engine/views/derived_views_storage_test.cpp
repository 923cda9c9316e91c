// Derived views over the views of a storage: they see committed and
// changed rows, and stay safe to read when the storage is rolled back or
// closed underneath them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/open_mode.h"
#include "persist/storage_root.h"
#include "testing/scratch_file.h"
#include "testing/view_fixtures.h"

namespace {

const c4_IntProp kN("n");
const c4_StringProp kT("t");

void fill(c4_ViewHandle view) {
  for (int i = 0; i < 50; ++i) {
    c4_RowValue row;
    row.cell(kN).setInt((i * 37) % 50);
    row.cell(kT).setText(std::to_string(i).c_str());
    view.append(row);
  }
}

// Reads every cell of the view's columns and of the listed properties.
int readEverything(const c4_ViewHandle& view) {
  int sum = 0;
  for (int r = 0; r < view.rowCount(); ++r) {
    sum += view.cell(r, kN).asInt();
    sum += static_cast<int>(std::string(view.cell(r, kT).asText()).size());
    c4_ByteBuf value;
    for (int c = 0; c < view.propertyCount(); ++c) view.readCellAt(r, c, value);
  }
  return sum;
}

std::vector<c4_ViewHandle> derivedFrom(const c4_ViewHandle& view) {
  c4_RowValue low;
  low.cell(kN).setInt(10);
  return {view.sortedOn(propertyList({kN})), view.filterRange(low, low),
          view.project(propertyList({kT})),
          view.projectExcept(propertyList({kN})).sorted(),
          view.filterRange(low, c4_RowValue())
              .sortedOnDescending(propertyList({kT}), propertyList({kT}))};
}

TEST(DerivedViewsOfStorages, FollowStoredRowsAndSurviveRollback) {
  ScratchFile file;
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  c4_ViewHandle view = db.getAs("v[n:I,t:S]");
  fill(view);
  ASSERT_TRUE(db.commit());
  const std::vector<c4_ViewHandle> results = derivedFrom(view);
  EXPECT_EQ(intsOf(results[0], kN).front(), 0);
  EXPECT_EQ(results[1].rowCount(), 1);

  view.cell(0, kN).setInt(-1);
  EXPECT_EQ(intsOf(results[0], kN).front(), -1);
  ASSERT_TRUE(db.rollback());  // the old view leaves the storage
  for (const c4_ViewHandle& result : results) readEverything(result);
  view.removeAt(0, 10);
  for (const c4_ViewHandle& result : results) readEverything(result);
}

TEST(DerivedViewsOfStorages, OutliveTheStorage) {
  ScratchFile file;
  std::vector<c4_ViewHandle> results;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    fill(db.getAs("v[n:I,t:S]"));
    ASSERT_TRUE(db.commit());
    results = derivedFrom(db.view("v"));
    EXPECT_EQ(readEverything(results[2]), 90);  // lengths of "0".."49"
  }
  for (const c4_ViewHandle& result : results) readEverything(result);
}

}  // namespace
