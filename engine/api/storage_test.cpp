// Tests of storages through the public API: a program opens a file,
// defines views, writes rows, commits, rolls back, reopens read-only, and
// moves whole datafiles through files and streams; every refusal says
// why.

#include "dorvane/storage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/scratch_file.h"

namespace dorvane {
namespace {

const Field kName("name", Type::kText);
const Field kAge("age", Type::kInt);

// The ASSERTs in this void helper end only the helper on failure, not the calling test.
void addPerson(View& people, const char* name, int age) {
  NewRow row;
  ASSERT_TRUE(row.setText(kName, name).ok());
  ASSERT_TRUE(row.setInt(kAge, age).ok());
  ASSERT_TRUE(people.append(row).ok());
}

// On failure this records the status text as a test failure and returns a storage in memory, so
// the test goes on with a usable object.
Storage openOk(const std::string& path, OpenMode mode) {
  Result<Storage> db = Storage::open(path, mode);
  EXPECT_TRUE(db.ok()) << db.status().toString();
  return db.ok() ? *db : Storage();
}

// The inner scope drops the writing storage, and with it the file's lock, before the file is
// opened read-only.
TEST(StorageTest, CommittedRowsAreThereAfterReopening) {
  ScratchFile file;
  {
    Storage db = openOk(file.path(), OpenMode::kReadWrite);
    EXPECT_TRUE(db.hasFile());
    View people = db.define("people[name:S,age:I]").value();
    ASSERT_TRUE(db.define("tags[tag:S]").ok());
    addPerson(people, "alice", 42);
    addPerson(people, "bob", 7);
    ASSERT_TRUE(db.commit().ok());
  }
  Storage db = openOk(file.path(), OpenMode::kReadOnly);
  EXPECT_EQ(db.description(), "people[name:S,age:I],tags[tag:S]");
  EXPECT_EQ(db.viewNames(), std::vector<std::string>({"people", "tags"}));
  Result<View> people = db.view("PEOPLE");
  ASSERT_TRUE(people.ok());
  ASSERT_EQ(people->rowCount(), 2);
  EXPECT_EQ(people->row(1).getText(kName), "bob");
  EXPECT_EQ(people->row(0).getInt(kAge), 42);
  // toString() joins the code name and the message with ": ".
  EXPECT_EQ(db.view("nobody").status().toString(),
            "not found: no view 'nobody'");
  // Changing a cell in memory succeeds; only the commit to a read-only file is refused.
  ASSERT_TRUE(people->row(0).setInt(kAge, 43).ok());
  EXPECT_EQ(db.commit().code(), StatusCode::kReadOnly);
}

// A read-only storage commits into a log kept in a second storage; its
// file stays as it was, and the changes come back when the log is
// attached again.
TEST(StorageTest, CommitsAsideLeaveTheFileAndComeBack) {
  // The datafile is written once in read-write mode so there is something to compare against.
  ScratchFile file;
  ScratchFile logFile;
  {
    Storage db = openOk(file.path(), OpenMode::kReadWrite);
    View people = db.define("people[name:S,age:I]").value();
    addPerson(people, "alice", 42);
    ASSERT_TRUE(db.commit().ok());
  }
  // The exact bytes of the file, for checking later that commits aside never wrote to it.
  const std::vector<uint8_t> before = file.read();
  {
    Storage db = openOk(file.path(), OpenMode::kReadOnly);
    Storage log = openOk(logFile.path(), OpenMode::kReadWrite);
    EXPECT_FALSE(db.hasAside());
    ASSERT_TRUE(db.setAside(log).ok());
    EXPECT_TRUE(db.hasAside());
    View people = db.view("people").value();
    ASSERT_TRUE(people.row(0).setInt(kAge, 43).ok());
    // The commit succeeds although db is read-only, because its commits now go to log.
    ASSERT_TRUE(db.commit().ok());
    // commitFull() is refused for a read-only storage even while an aside is attached.
    EXPECT_EQ(db.commitFull().code(), StatusCode::kReadOnly);
    // log must commit its own file for the aside changes to be there after reopening.
    ASSERT_TRUE(log.commit().ok());
    // A storage cannot be its own aside, and log cannot take db as its aside while db keeps its
    // commits in log.
    EXPECT_EQ(db.setAside(db).code(), StatusCode::kInvalidArgument);
    EXPECT_EQ(log.setAside(db).code(), StatusCode::kInvalidArgument);
    Storage memory;
    // A storage in memory has no file to keep, so it takes no aside.
    EXPECT_EQ(memory.setAside(log).code(), StatusCode::kNoFile);
  }
  // The file is byte for byte what it was before the commit aside.
  EXPECT_EQ(file.read(), before);
  Storage db = openOk(file.path(), OpenMode::kReadOnly);
  Storage log = openOk(logFile.path(), OpenMode::kReadOnly);
  // Without the log the file's value 42 shows; attaching the log brings back 43, and dropping the
  // log rereads the file and gives 42 again.
  EXPECT_EQ(db.view("people")->row(0).getInt(kAge), 42);
  ASSERT_TRUE(db.setAside(log).ok());
  EXPECT_EQ(db.view("people")->row(0).getInt(kAge), 43);
  ASSERT_TRUE(db.dropAside().ok());
  EXPECT_FALSE(db.hasAside());
  EXPECT_EQ(db.view("people")->row(0).getInt(kAge), 42);
}

// Views keep the storage alive: both outer and the temporary Storage go away with the scope, yet
// people and pets still read their rows.
TEST(StorageTest, ViewsOutliveTheHandlesTheyCameFrom) {
  ScratchFile file;
  {
    Storage db = openOk(file.path(), OpenMode::kReadWrite);
    View people = db.define("people[name:S,age:I,pets[kind:S]]").value();
    addPerson(people, "alice", 42);
    NewRow cat;
    ASSERT_TRUE(cat.setText(Field("kind", Type::kText), "cat").ok());
    ASSERT_TRUE(
        people.row(0).getView(Field("pets", Type::kView)).append(cat).ok());
    ASSERT_TRUE(db.commit().ok());
  }
  View people;
  View pets;
  {
    View outer =
        openOk(file.path(), OpenMode::kReadOnly).view("people").value();
    people = outer;
    pets = outer.row(0).getView(Field("pets", Type::kView));
  }
  ASSERT_EQ(people.rowCount(), 1);
  EXPECT_EQ(people.row(0).getText(kName), "alice");
  // With people released, only pets refers to the storage, and it can still read the nested row.
  people = View();  // the nested view alone still holds the storage
  ASSERT_EQ(pets.rowCount(), 1);
  EXPECT_EQ(pets.row(0).getText(Field("kind", Type::kText)), "cat");
}

// copy shares the storage with db, so the rollback through db must be seen through copy as well.
TEST(StorageTest, RollbackReturnsToTheLastCommitInEveryCopy) {
  ScratchFile file;
  Storage db = openOk(file.path(), OpenMode::kExtend);
  Storage copy = db;
  View people = db.define("people[name:S,age:I]").value();
  addPerson(people, "alice", 42);
  ASSERT_TRUE(db.commit().ok());
  addPerson(people, "carol", 30);
  ASSERT_TRUE(db.drop("people").ok());
  EXPECT_EQ(db.description(), "");
  // A second drop of the same view finds nothing and says kNotFound.
  EXPECT_EQ(db.drop("people").code(), StatusCode::kNotFound);
  ASSERT_TRUE(db.rollback().ok());
  // Both handles must see the view again, with only its committed row.
  for (const Storage& handle : {db, copy}) {
    Result<View> again = handle.view("people");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->rowCount(), 1);
  }
}

// No explicit commit: autoCommit writes the rows when the last handle goes away at the end of the
// scope.
TEST(StorageTest, AutomaticCommitOnTheLastHandle) {
  ScratchFile file;
  {
    Storage db = openOk(file.path(), OpenMode::kReadWrite);
    db.setAutoCommit(true);
    View people = db.define("people[name:S,age:I]").value();
    addPerson(people, "dora", 5);
  }
  Storage db = openOk(file.path(), OpenMode::kReadOnly);
  ASSERT_TRUE(db.view("people").ok());
  EXPECT_EQ(db.view("people")->row(0).getText(kName), "dora");
}

// A storage in memory can neither commit nor roll back (kNoFile) but can still save a whole
// datafile.
TEST(StorageTest, WholeDatafilesMoveThroughFilesAndStreams) {
  ScratchFile file;
  ScratchFile copy;
  Storage memory;
  EXPECT_FALSE(memory.hasFile());
  View people = memory.define("people[name:S,age:I]").value();
  addPerson(people, "erin", 61);
  EXPECT_EQ(memory.commit().code(), StatusCode::kNoFile);
  EXPECT_EQ(memory.rollback().code(), StatusCode::kNoFile);
  ASSERT_TRUE(memory.saveTo(copy.path()).ok());

  Storage db = openOk(file.path(), OpenMode::kReadWrite);
  ASSERT_TRUE(db.loadFrom(copy.path()).ok());
  ASSERT_TRUE(db.commit().ok());
  EXPECT_EQ(db.view("people")->row(0).getInt(kAge), 61);

  // The same datafile goes through a std::stringstream into a second storage in memory.
  std::stringstream stream;
  ASSERT_TRUE(db.saveTo(stream).ok());
  Storage streamed;
  ASSERT_TRUE(streamed.loadFrom(stream).ok());
  EXPECT_EQ(streamed.view("people")->row(0).getText(kName), "erin");

  // Text that is not a datafile is refused with kInvalidArgument, and the storage keeps its one
  // row.
  std::istringstream garbage("not a datafile");
  EXPECT_EQ(streamed.loadFrom(garbage).code(), StatusCode::kInvalidArgument);
  EXPECT_EQ(streamed.view("people")->rowCount(), 1);  // unchanged
  // Reading a missing file gives kNotFound; writing into a missing directory gives kIoError.
  EXPECT_EQ(db.loadFrom("/nonexistent/file").code(), StatusCode::kNotFound);
  EXPECT_EQ(db.saveTo("/nonexistent/dir/file").code(), StatusCode::kIoError);
}

// While a storage holds the file read-write, every open mode gets kLocked.
TEST(StorageTest, AStorageThatCanCommitHasItsFileToItself) {
  ScratchFile file;
  Storage writer = openOk(file.path(), OpenMode::kReadWrite);
  for (OpenMode mode :
       {OpenMode::kReadOnly, OpenMode::kReadWrite, OpenMode::kExtend}) {
    EXPECT_EQ(Storage::open(file.path(), mode).status().code(),
              StatusCode::kLocked);
  }
  // Assigning an empty Storage drops the last handle, which closes the file; after that several
  // read-only storages can share it, but a read-write open is still locked while they hold it.
  writer = Storage();  // the last handle closes the file
  Storage reader = openOk(file.path(), OpenMode::kReadOnly);
  Storage another = openOk(file.path(), OpenMode::kReadOnly);
  EXPECT_EQ(Storage::open(file.path(), OpenMode::kReadWrite).status().code(),
            StatusCode::kLocked);
}

// Cutting the last 3 bytes leaves no complete commit, so a read-only open reports kDamaged.
TEST(StorageTest, ADatafileCutShortIsDamaged) {
  ScratchFile file;
  {
    Storage db = openOk(file.path(), OpenMode::kReadWrite);
    View people = db.define("people[name:S,age:I]").value();
    addPerson(people, "frank", 30);
    ASSERT_TRUE(db.commit().ok());
  }
  std::vector<uint8_t> bytes = file.read();
  bytes.resize(bytes.size() - 3);
  file.write(bytes);
  EXPECT_EQ(Storage::open(file.path(), OpenMode::kReadOnly).status().code(),
            StatusCode::kDamaged);
}

// A missing file opened read-only is kNotFound; a missing directory is kIoError and carries the
// system's text; an empty path is kInvalidArgument.
TEST(StorageTest, OpeningFailuresSayWhy) {
  ScratchFile file;
  file.remove();
  const Result<Storage> missing =
      Storage::open(file.path(), OpenMode::kReadOnly);
  EXPECT_EQ(missing.status().code(), StatusCode::kNotFound);
  const Result<Storage> noDir =
      Storage::open("/nonexistent/dir/file", OpenMode::kReadWrite);
  EXPECT_EQ(noDir.status().code(), StatusCode::kIoError);
  EXPECT_NE(noDir.status().message().find("No such file or directory"),
            std::string::npos)
      << noDir.status().message();
  EXPECT_EQ(Storage::open("", OpenMode::kReadWrite).status().code(),
            StatusCode::kInvalidArgument);
}

// Each bad text breaks one rule: no brackets, no name, an unclosed '[', an extra ']', a comma in
// the name, or text after the closing ']'.
TEST(StorageTest, DefinitionsMustNameAView) {
  Storage db;
  for (const char* bad : {"people", "[a:I]", "people[a:I", "people[a:I]]",
                          "a,b[c:I]", "people[a:I]x"}) {
    EXPECT_EQ(db.define(bad).status().code(), StatusCode::kInvalidArgument)
        << bad;
  }
  // None of the refused definitions left anything behind; a nested view inside the brackets is
  // accepted.
  EXPECT_EQ(db.description(), "");
  ASSERT_TRUE(db.define("people[name:S,pets[kind:S]]").ok());
  EXPECT_EQ(db.description(), "people[name:S,pets[kind:S]]");
}

}  // namespace
}  // namespace dorvane
