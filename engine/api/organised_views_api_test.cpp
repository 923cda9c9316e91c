// Tests of the organised views (hashed, blocked, ordered, indexed) through
// the public API: lookups with find() reach the rows holding the key,
// inserts, removals and key writes through each view keep its
// organisation and reach the source, the arguments are checked, and a
// hash map committed to a storage serves again after reopening.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dorvane/storage.h"
#include "dorvane/view.h"
#include "testing/scratch_file.h"

namespace dorvane {
namespace {

// kBlocks is the "_B" subview column that a blocked view's source must have, as the argument
// checks below show.
const Field kId("id", Type::kInt);
const Field kName("name", Type::kText);
const Field kBlocks("_B", Type::kView);

NewRow entry(int id, const std::string& name) {
  NewRow row;
  EXPECT_TRUE(row.setInt(kId, id).ok());
  EXPECT_TRUE(row.setText(kName, name).ok());
  return row;
}

// A row holding only the id, which find() matches against the key.
NewRow key(int id) {
  NewRow row;
  EXPECT_TRUE(row.setInt(kId, id).ok());
  return row;
}

// On failure it logs the status and returns an empty View, so the test goes on and fails its later
// expectations rather than stopping.
View must(Result<View> result) {
  EXPECT_TRUE(result.ok()) << result.status().toString();
  return result.ok() ? *result : View();
}

// The name of the row holding id, found through view, or "-" when none.
std::string lookUp(const View& view, int id) {
  const int at = view.find(key(id));
  return at < 0 ? "-" : view.row(at).getText(kName);
}

std::vector<int> ids(const View& view) {
  std::vector<int> result;
  for (Row row : view) result.push_back(row.getInt(kId));
  return result;
}

// Ids 0, 7, 14, ... (mod 101: all distinct) inserted in scrambled order.
void fill(View& view, int count) {
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(view.insert(view.rowCount(),
                            entry(i * 7 % 101, "n" + std::to_string(i)))
                    .ok());
}

// One organised view to try. make builds it from the source and a map, and the ordered and blocked
// kinds ignore the map.
struct Organised {
  const char* what;
  std::function<View(View& source, View& map)> make;
  const char* description;
  bool unique;  // a second row with a key replaces the first
  bool sorted;  // the source's rows end up in key order
};

TEST(OrganisedViewsApiTest, LookupsInsertsRemovalsAndKeyWritesKeepThemRight) {
  const Organised kinds[] = {
      {"hashed", [](View& s, View& m) { return must(s.hashed(m)); },
       "id:I,name:S", true, false},
      {"ordered", [](View& s, View&) { return must(s.ordered()); },
       "id:I,name:S", true, true},
      {"indexed", [](View& s, View& m) { return must(s.indexed(m, {kId})); },
       "id:I,name:S", false, false},
      {"indexed unique",
       [](View& s, View& m) { return must(s.indexed(m, {kId}, true)); },
       "id:I,name:S", true, false},
      {"blocked", [](View& s, View&) { return must(s.blocked()); },
       "_B[id:I,name:S]", false, false},
  };
  for (const Organised& kind : kinds) {
    SCOPED_TRACE(kind.what);
    View source = View::fromDescription(kind.description).value();
    View map = View::fromDescription("_H:I,_R:I").value();
    // The indexed kinds take a one-column "index:I" map instead of the "_H:I,_R:I" hash layout.
    if (std::string(kind.what).rfind("indexed", 0) == 0)
      map = View::fromDescription("index:I").value();
    View view = kind.make(source, map);
    fill(view, 101);
    ASSERT_EQ(view.rowCount(), 101);
    EXPECT_EQ(lookUp(view, 0), "n0");
    EXPECT_EQ(lookUp(view, 7 * 50 % 101), "n50");
    EXPECT_EQ(lookUp(view, 1000), "-");
    // An ordered view moves the source's own rows into key order, so the scrambled ids read back
    // as 0 to 100.
    if (kind.sorted) {
      std::vector<int> expected(101);
      for (int i = 0; i < 101; ++i) expected[i] = i;
      EXPECT_EQ(ids(source), expected);
    }

    // A second row with an existing key.
    ASSERT_TRUE(view.insert(0, entry(14, "again")).ok());
    EXPECT_EQ(view.rowCount(), kind.unique ? 101 : 102);
    if (kind.unique) {
      EXPECT_EQ(lookUp(view, 14), "again");
    }

    // Removing a found row; the others stay reachable.
    const int at = view.find(key(21));
    ASSERT_GE(at, 0);
    ASSERT_TRUE(view.remove(at).ok());
    EXPECT_EQ(lookUp(view, 21), "-");
    EXPECT_EQ(lookUp(view, 28), "n4");
    EXPECT_EQ(lookUp(view, 7 * 100 % 101), "n100");

    // A key written through the view is found under its new value only.
    const int row = view.find(key(35));
    ASSERT_GE(row, 0);
    ASSERT_TRUE(view.row(row).setInt(kId, 500).ok());
    EXPECT_EQ(lookUp(view, 35), "-");
    EXPECT_EQ(lookUp(view, 500), "n5");
    if (kind.sorted) {
      EXPECT_EQ(ids(source).back(), 500);
    }
  }
}

TEST(OrganisedViewsApiTest, BlockedViewsSpreadLongTablesOverBlocks) {
  View source = View::fromDescription("_B[id:I,name:S]").value();
  View flat = must(source.blocked());
  // Inserting at i / 2 keeps adding rows in the middle, so the rows are spread over several blocks
  // in the source's _B rows.
  for (int i = 0; i < 2500; ++i)
    ASSERT_TRUE(flat.insert(i / 2, entry(i, "n" + std::to_string(i))).ok());
  EXPECT_EQ(flat.rowCount(), 2500);
  EXPECT_GT(source.rowCount(), 2);  // blocks and the separators row
  // The ids are read before the removal. Removing 2000 rows from position 100 leaves row 50 where
  // it was and moves row 2200 to 2200 - 2000 = 200.
  const int early = flat.row(50).getInt(kId);
  const int late = flat.row(2200).getInt(kId);
  ASSERT_TRUE(flat.remove(100, 2000).ok());
  EXPECT_EQ(flat.rowCount(), 500);
  int inBlocks = 0;
  for (Row block : source) inBlocks += block.getView(kBlocks).rowCount();
  EXPECT_EQ(inBlocks, 500);
  EXPECT_EQ(flat.find(key(early)), 50);
  EXPECT_EQ(flat.find(key(late)), 200);
}

// Hashed and ordered views refuse 0 or 3 keys but accept 2. A hash map needs an integer "_H", and
// an index map must hold integers. A missing or mistyped key gives kNotFound or kTypeMismatch, the
// codes that checkColumn reports.
TEST(OrganisedViewsApiTest, ArgumentsAreChecked) {
  View source = View::fromDescription("id:I,name:S").value();
  View hashMap = View::fromDescription("_H:I,_R:I").value();
  View textHashMap = View::fromDescription("_H:S,_R:I").value();
  View otherMap = View::fromDescription("x:I").value();
  View textIndex = View::fromDescription("index:S").value();
  const struct {
    const char* what;
    Result<View> result;
    StatusCode code;
  } cases[] = {
      {"hashed, no keys", source.hashed(hashMap, 0),
       StatusCode::kInvalidArgument},
      {"hashed, too many keys", source.hashed(hashMap, 3),
       StatusCode::kInvalidArgument},
      {"hashed, map of texts", source.hashed(textHashMap),
       StatusCode::kInvalidArgument},
      {"hashed, map without _H", source.hashed(otherMap),
       StatusCode::kInvalidArgument},
      {"ordered, no keys", source.ordered(0), StatusCode::kInvalidArgument},
      {"ordered, too many keys", source.ordered(3),
       StatusCode::kInvalidArgument},
      {"blocked without _B", source.blocked(), StatusCode::kInvalidArgument},
      {"indexed without keys", source.indexed(otherMap, {}),
       StatusCode::kInvalidArgument},
      {"indexed, key missing",
       source.indexed(otherMap, {Field("nosuch", Type::kInt)}),
       StatusCode::kNotFound},
      {"indexed, key mistyped",
       source.indexed(otherMap, {Field("id", Type::kText)}),
       StatusCode::kTypeMismatch},
      {"indexed, map of texts", source.indexed(textIndex, {kId}),
       StatusCode::kInvalidArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.result.ok());
    EXPECT_EQ(c.result.status().code(), c.code) << c.result.status().toString();
  }
  EXPECT_TRUE(source.hashed(hashMap, 2).ok());
  EXPECT_TRUE(source.hashed(View()).ok());  // a map without columns
  EXPECT_TRUE(source.ordered(2).ok());
}

// The indexed view passes the append on to a read-only source, which refuses it with kReadOnly,
// and the source stays empty.
TEST(OrganisedViewsApiTest, OrganisedViewsOfReadOnlySourcesRefuseChanges) {
  View source = View::fromDescription("id:I,name:S").value();
  View map = View::fromDescription("index:I").value();
  View frozen = source.readOnly();
  View view = must(frozen.indexed(map, {kId}));
  EXPECT_EQ(view.append(entry(1, "a")).status().code(), StatusCode::kReadOnly);
  EXPECT_EQ(source.rowCount(), 0);
}

// The first block commits a hash map and records its _R column. The map has more rows than the 101
// entries, since it holds more slots than rows. After reopening, hashed() must take that map as it
// was and not rebuild it differently.
TEST(OrganisedViewsApiTest, AStoredHashMapServesAgainAfterReopening) {
  ScratchFile file;
  std::vector<int> slots;
  {
    Storage db = Storage::open(file.path(), OpenMode::kReadWrite).value();
    View data = db.define("data[id:I,name:S]").value();
    View map = db.define("map[_H:I,_R:I]").value();
    View view = must(data.hashed(map));
    fill(view, 101);
    ASSERT_TRUE(db.commit().ok());
    for (Row slot : map) slots.push_back(slot.getInt(Field("_R", Type::kInt)));
    EXPECT_GT(map.rowCount(), 101);
  }
  Storage db = Storage::open(file.path(), OpenMode::kReadWrite).value();
  View data = db.view("data").value();
  View map = db.view("map").value();
  View view = must(data.hashed(map));
  std::vector<int> reopened;
  for (Row slot : map) reopened.push_back(slot.getInt(Field("_R", Type::kInt)));
  EXPECT_EQ(reopened, slots);  // taken as it was, not rebuilt differently
  EXPECT_EQ(lookUp(view, 7 * 60 % 101), "n60");
  // The new row reaches the data table through the reopened map, which becomes 102 rows long and
  // finds id 2000.
  ASSERT_TRUE(view.append(entry(2000, "new")).ok());
  EXPECT_EQ(lookUp(view, 2000), "new");
  EXPECT_EQ(data.rowCount(), 102);
}

}  // namespace
}  // namespace dorvane
