// Tests of what views computed from views hold: a result keeps every view
// it reads and their storages alive after every handle on them is gone,
// and views nested in a result keep the result's sources alive too.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dorvane/storage.h"
#include "dorvane/view.h"
#include "testing/scratch_file.h"

namespace dorvane {
namespace {

const Field kName("name", Type::kText);
const Field kAge("age", Type::kInt);
const Field kLabel("label", Type::kText);
const Field kCount("count", Type::kInt);
const Field kMembers("members", Type::kView);

// A datafile with people[name:S,age:I] and ages[age:I,label:S].
void writeFile(const std::string& path) {
  Storage db = Storage::open(path, OpenMode::kReadWrite).value();
  View people = db.define("people[name:S,age:I]").value();
  View ages = db.define("ages[age:I,label:S]").value();
  for (const auto& [name, age] : std::vector<std::pair<const char*, int>>{
           {"cy", 30}, {"al", 25}, {"bo", 30}}) {
    NewRow row;
    ASSERT_TRUE(row.setText(kName, name).ok());
    ASSERT_TRUE(row.setInt(kAge, age).ok());
    ASSERT_TRUE(people.append(row).ok());
  }
  for (const auto& [age, label] :
       std::vector<std::pair<int, const char*>>{{25, "young"}, {30, "older"}}) {
    NewRow row;
    ASSERT_TRUE(row.setInt(kAge, age).ok());
    ASSERT_TRUE(row.setText(kLabel, label).ok());
    ASSERT_TRUE(ages.append(row).ok());
  }
  ASSERT_TRUE(db.commit().ok());
}

std::vector<std::string> column(const View& view, const Field& field) {
  std::vector<std::string> result;
  for (Row row : view) {
    result.push_back(field.type() == Type::kInt
                         ? std::to_string(row.getInt(field))
                         : row.getText(field));
  }
  return result;
}

using Texts = std::vector<std::string>;

// What make computes from the file's two views, after the storage and
// every view of it taken here are gone.
View madeAlone(const std::string& path,
               const std::function<View(View, View)>& make) {
  Storage db = Storage::open(path, OpenMode::kReadOnly).value();
  return make(db.view("people").value(), db.view("ages").value());
}

TEST(ViewTiesTest, ResultsOutliveTheirSourcesAndTheStorage) {
  ScratchFile file;
  writeFile(file.path());
  NewRow thirty;
  ASSERT_TRUE(thirty.setInt(kAge, 30).ok());
  using Make = std::function<View(View, View)>;
  const struct {
    const char* what;
    Make make;
    Field field;
    Texts expected;
  } cases[] = {
      {"a sort",
       [](View people, View) { return people.sortedOn({kName}).value(); },
       kName,
       {"al", "bo", "cy"}},
      {"a filter of a sort",
       [&thirty](View people, View) {
         return people.sortedOn({kName})->filterMatch(thirty).value();
       },
       kName,
       {"bo", "cy"}},
      {"a count",
       [](View people, View) { return people.countBy({kAge}, kCount).value(); },
       kCount,
       {"1", "2"}},
      {"a sort of a join of two views",
       [](View people, View ages) {
         return people.join({kAge}, ages)->sortedOn({kName}).value();
       },
       kLabel,
       {"young", "older", "older"}},
      {"the view of a group, without the grouping",
       [](View people, View) {
         return people.groupBy({kAge}, kMembers)->row(1).getView(kMembers);
       },
       kName,
       {"bo", "cy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(column(madeAlone(file.path(), c.make), c.field), c.expected);
  }
}

}  // namespace
}  // namespace dorvane
