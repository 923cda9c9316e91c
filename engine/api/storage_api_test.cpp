// Tests of the storage API: a program opens a file, defines views, writes
// rows through tables, commits, rolls back, reopens read-only, and moves
// whole datafiles through files.

#include "api/storage_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_file.h"

namespace dorvane {
namespace {

const Field kName("name", Type::kText);
const Field kAge("age", Type::kInt);

// Fills a standalone NewRow first and then appends it, so each person reaches the table in a
// single append.
void addPerson(Table& people, const char* name, int age) {
  NewRow row;
  row.setText(kName, name);
  row.setInt(kAge, age);
  people.append(row);
}

// The inner scope closes the writing storage before the file is opened again read-only.
TEST(StorageApiTest, CommittedRowsAreThereAfterReopening) {
  ScratchFile file;
  {
    Storage db = Storage::open(file.path(), OpenMode::kReadWrite);
    EXPECT_TRUE(db.hasFile());
    Table people = db.define("people[name:S,age:I]");
    db.define("tags[tag:S]");
    addPerson(people, "alice", 42);
    addPerson(people, "bob", 7);
    ASSERT_TRUE(db.commit());
  }
  Storage db = Storage::open(file.path(), OpenMode::kReadOnly);
  EXPECT_EQ(db.description(), "people[name:S,age:I],tags[tag:S]");
  EXPECT_EQ(db.viewNames(), std::vector<std::string>({"people", "tags"}));
  // Lookup ignores case, so "PEOPLE" finds the view defined as "people".
  std::optional<Table> people = db.view("PEOPLE");
  ASSERT_TRUE(people.has_value());
  ASSERT_EQ(people->rowCount(), 2);
  EXPECT_EQ(people->row(1).getText(kName), "bob");
  EXPECT_EQ(people->row(0).getInt(kAge), 42);
  EXPECT_FALSE(db.view("nobody").has_value());
  // Changing a row in memory still works when the storage is read-only; only the commit below is
  // refused.
  people->row(0).setInt(kAge, 43);
  EXPECT_FALSE(db.commit());  // read-only
}

TEST(StorageApiTest, RollbackReturnsToTheLastCommit) {
  ScratchFile file;
  Storage db = Storage::open(file.path(), OpenMode::kAppendOnly);
  Table people = db.define("people[name:S,age:I]");
  addPerson(people, "alice", 42);
  ASSERT_TRUE(db.commit());
  addPerson(people, "carol", 30);
  // After dropping, the description is empty; the rollback brings back the view with its one
  // committed row, without the uncommitted carol.
  db.drop("people");
  EXPECT_EQ(db.description(), "");
  ASSERT_TRUE(db.rollback());
  ASSERT_TRUE(db.view("people").has_value());
  EXPECT_EQ(db.view("people")->rowCount(), 1);
}

// No explicit commit: autoCommit writes the rows when the scope ends and the last handle goes
// away.
TEST(StorageApiTest, AutomaticCommitOnTheLastHandle) {
  ScratchFile file;
  {
    Storage db = Storage::open(file.path(), OpenMode::kReadWrite);
    db.setAutoCommit(true);
    Table people = db.define("people[name:S,age:I]");
    addPerson(people, "dora", 5);
  }
  Storage db = Storage::open(file.path(), OpenMode::kReadOnly);
  ASSERT_TRUE(db.view("people").has_value());
  EXPECT_EQ(db.view("people")->row(0).getText(kName), "dora");
}

// A storage in memory cannot commit, but saveTo writes a whole datafile that a storage with a file
// can load and commit.
TEST(StorageApiTest, WholeDatafilesMoveThroughFiles) {
  ScratchFile file;
  ScratchFile copy;
  Storage memory;
  EXPECT_FALSE(memory.hasFile());
  Table people = memory.define("people[name:S,age:I]");
  addPerson(people, "erin", 61);
  EXPECT_FALSE(memory.commit());
  ASSERT_TRUE(memory.saveTo(copy.path()));
  Storage db = Storage::open(file.path(), OpenMode::kReadWrite);
  ASSERT_TRUE(db.loadFrom(copy.path()));
  ASSERT_TRUE(db.commit());
  Storage reopened = Storage::open(copy.path(), OpenMode::kReadOnly);
  EXPECT_EQ(reopened.view("people")->row(0).getInt(kAge), 61);
  // A missing source file makes loadFrom return false.
  EXPECT_FALSE(db.loadFrom("/nonexistent/file"));
}

// A missing file opened read-only is not created; the storage is empty and has nothing to commit
// to.
TEST(StorageApiTest, MissingFileOpensEmptyReadOnly) {
  ScratchFile file;
  file.remove();
  Storage db = Storage::open(file.path(), OpenMode::kReadOnly);
  EXPECT_FALSE(db.hasFile());
  EXPECT_EQ(db.description(), "");
  EXPECT_FALSE(db.commit());
}

}  // namespace
}  // namespace dorvane
