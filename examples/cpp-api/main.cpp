// people_example: the Dorvane C++ API end to end. Creates a storage in the
// file named on the command line, defines a view, appends rows one at a
// time and in bulk, commits, reopens the file read-only and prints what
// it reads back, then the rows sorted and counted per team:
//
//   people: 5 rows
//   ann 36 1.50
//   ...
//   total age 166
//   ...
//   oldest first: dee bob ann eve cy
//   team blue: 2
//   team red: 3
//
// Exits with 1 (and the reason on standard error) when anything fails.

#include <dorvane/dorvane.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using dorvane::ColumnBatch;
using dorvane::Field;
using dorvane::NewRow;
using dorvane::OpenMode;
using dorvane::Result;
using dorvane::Row;
using dorvane::Status;
using dorvane::Storage;
using dorvane::Type;
using dorvane::View;

const Field kName("name", Type::kText);
const Field kAge("age", Type::kInt);
const Field kHeight("height", Type::kDouble);
const Field kTeam("team", Type::kText);
const Field kCount("count", Type::kInt);

bool failed(const Status& status, const char* doing) {
  if (status.ok()) return false;
  std::fprintf(stderr, "people_example: %s: %s\n", doing,
               status.toString().c_str());
  return true;
}

// Writes the file: one row appended on its own, the rest in one batch.
bool write(const std::string& path) {
  Result<Storage> db = Storage::open(path, OpenMode::kReadWrite);
  if (failed(db.status(), "open")) return false;
  Result<View> people = db->define("people[name:S,age:I,height:D,team:S]");
  if (failed(people.status(), "define")) return false;

  NewRow ann;
  if (failed(ann.setText(kName, "ann"), "set") ||
      failed(ann.setInt(kAge, 36), "set") ||
      failed(ann.setDouble(kHeight, 1.5), "set") ||
      failed(ann.setText(kTeam, "red"), "set") ||
      failed(people->append(ann).status(), "append"))
    return false;

  const std::vector<std::string_view> names = {"bob", "cy", "dee", "eve"};
  const std::vector<int32_t> ages = {41, 7, 52, 30};
  const std::vector<double> heights = {1.82, 1.21, 1.67, 1.74};
  const std::vector<std::string_view> teams = {"blue", "red", "blue", "red"};
  ColumnBatch batch;
  batch.add(kName, names)
      .add(kAge, ages)
      .add(kHeight, heights)
      .add(kTeam, teams);
  if (failed(people->appendColumns(batch), "append columns")) return false;

  return !failed(db->commit(), "commit");
}

// Prints the people sorted by age, oldest first, and how many are in each
// team: views computed from the view, without copying rows.
bool summarize(const View& people) {
  Result<View> oldestFirst = people.sortedOn({kAge}, {kAge});
  if (failed(oldestFirst.status(), "sort")) return false;
  std::printf("oldest first:");
  for (Row person : *oldestFirst)
    std::printf(" %s", person.getText(kName).c_str());
  std::printf("\n");
  Result<View> teams = people.countBy({kTeam}, kCount);
  if (failed(teams.status(), "count")) return false;
  for (Row team : *teams)
    std::printf("team %s: %d\n", team.getText(kTeam).c_str(),
                team.getInt(kCount));
  return true;
}

// Reads the file back, read-only, and prints it.
bool read(const std::string& path) {
  Result<Storage> db = Storage::open(path, OpenMode::kReadOnly);
  if (failed(db.status(), "reopen")) return false;
  Result<View> people = db->view("people");
  if (failed(people.status(), "view")) return false;
  std::printf("people: %d rows\n", people->rowCount());
  int64_t total = 0;
  for (Row person : *people) {
    std::printf("%s %d %.2f\n", person.getText(kName).c_str(),
                person.getInt(kAge), person.getDouble(kHeight));
    total += person.getInt(kAge);
  }
  std::printf("total age %lld\n", static_cast<long long>(total));
  // A read-only storage refuses to commit, and says so.
  const Status refused = db->commit();
  std::printf("commit after reopening: %s\n", refused.toString().c_str());
  return summarize(*people);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: people_example FILE\n");
    return 2;
  }
  std::remove(argv[1]);
  return write(argv[1]) && read(argv[1]) ? 0 : 1;
}
