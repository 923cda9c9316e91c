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
#include "testing/robust_sample_images.h"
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

namespace {

// The sample of organised views that the damaged-file sweep and the
// fuzzer start from: each organisation reads back from its stored views
// and answers lookups by narrowing to the one row.
TEST(OrganisedViewsOfStorages, TheSampleAnswersLookups) {
  ScratchFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    FillOrganisedSample(db);
    ASSERT_TRUE(db.commit());
  }
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadOnly);
  const c4_StringProp k("k");
  const c4_IntProp n("n");
  c4_ViewHandle keys;
  keys.addProperty(n);
  const struct {
    const char* what;
    c4_ViewHandle view;
    c4_RowValue key;
    int rows;
  } cases[] = {
      {"hashed", db.view("data").hashed(db.view("hmap")),
       c4_RowValue::of(k, "key7"), 20},
      {"ordered", db.view("ord").ordered(), c4_RowValue::of(n, 17), 30},
      {"indexed", db.view("idata").indexed(db.view("imap"), keys, true),
       c4_RowValue::of(n, 9), 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.view.rowCount(), c.rows) << c.what;
    int start = 0, count = c.view.rowCount();
    EXPECT_EQ(c.view.narrowSearch(c.key, start, count), 0) << c.what;
    EXPECT_EQ(count, 1) << c.what;
    EXPECT_EQ(c.key.cursor().compare(c.view.row(start)), 0) << c.what;
  }
  const c4_ViewHandle blocked = db.view("blocks").blocked();
  EXPECT_EQ(intsOf(blocked, n), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
