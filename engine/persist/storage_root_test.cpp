// Tests of the storage-level operations: defining, redefining and
// dropping top-level views, descriptions and layouts, handles on an
// existing storage, and what a dropped view leaves in the datafile.

#include "persist/storage_root.h"

#include <gtest/gtest.h>

#include <string>

#include "core/prop.h"
#include "core/view_handle.h"
#include "persist/io/strategy.h"
#include "testing/persist_dump.h"
#include "testing/scratch_file.h"

namespace {

TEST(StorageRootTest, GetAsDefinesRedefinesAndDropsViews) {
  c4_StorageRoot db;
  c4_ViewHandle people = db.getAs("people[name:S,age:I]");
  db.getAs("tags[tag:S]");
  EXPECT_EQ(std::string(db.description().text()),
            "people[name:S,age:I],tags[tag:S]");
  EXPECT_EQ(std::string(db.description("people").text()), "name:S,age:I");
  people.setRowCount(2);

  // The same definition in other letters changes nothing.
  c4_ViewHandle same = db.getAs("PEOPLE[NAME:s,AGE:i]");
  EXPECT_EQ(same.sequence(), people.sequence());
  EXPECT_EQ(std::string(db.description().text()),
            "people[name:S,age:I],tags[tag:S]");

  // A redefinition replaces the view in place and keeps its rows.
  c4_ViewHandle more = db.getAs("people[name:S,age:I,city:S]");
  EXPECT_EQ(std::string(db.description().text()),
            "people[name:S,age:I,city:S],tags[tag:S]");
  EXPECT_EQ(more.rowCount(), 2);

  // A bare name drops the view; a non-view field is not added.
  EXPECT_EQ(db.getAs("people").rowCount(), 0);
  EXPECT_EQ(std::string(db.description().text()), "tags[tag:S]");
  db.getAs("count:I");
  EXPECT_EQ(std::string(db.description().text()), "tags[tag:S]");
}

TEST(StorageRootTest, ViewOfAnUndescribedNameKeepsTheDescription) {
  c4_StorageRoot db;
  db.getAs("v[a:I]");
  c4_ViewHandle extra = db.view("extra");
  extra.setRowCount(3);
  EXPECT_EQ(std::string(db.description().text()), "v[a:I]");
  EXPECT_EQ(db.view("extra").rowCount(), 3);
  EXPECT_EQ(std::string(db.description("extra").text()), "");
}

TEST(StorageRootTest, SetStructureRestructuresTheRoot) {
  c4_StorageRoot db;
  db.setStructure("a[x:I],b[y:S]");
  EXPECT_EQ(std::string(db.description().text()), "a[x:I],b[y:S]");
  db.view("a").setRowCount(1);
  db.setStructure(db.description().text());  // unchanged
  db.setStructure("b[y:S],a[x:I,z:D]");
  EXPECT_EQ(std::string(db.description().text()), "b[y:S],a[x:I,z:D]");
  EXPECT_EQ(db.view("a").rowCount(), 1);
}

TEST(StorageRootTest, HandleOnAViewOfAStorage) {
  ScratchFile file;
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  db.getAs("v[a:I]").setRowCount(1);
  const c4_StorageRoot same((c4_ViewHandle(db)));
  EXPECT_EQ(same.sequence(), db.sequence());
  EXPECT_EQ(same.strategy(), db.strategy());
  // A subview is no storage: the handle is a new in-memory storage.
  const c4_StorageRoot other(db.view("v"));
  EXPECT_NE(other.sequence(), db.view("v").sequence());
  EXPECT_FALSE(other.strategy()->isValid());
}

TEST(StorageRootTest, DroppedViewIsNotWrittenAgain) {
  ScratchFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    db.getAs("keep[a:I]").setRowCount(1);
    db.getAs("gone[b:S]").setRowCount(5);
    ASSERT_TRUE(db.commit());
    db.getAs("gone");
    ASSERT_TRUE(db.commit());
  }
  EXPECT_EQ(DumpFile(file.path()), "keep[a:I]=[keep:V]{[a:I]{0}}");
}

TEST(StorageRootTest, HandleOnARolledBackRootNoLongerCommits) {
  ScratchFile file;
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  db.getAs("v[a:I]").setRowCount(1);
  ASSERT_TRUE(db.commit());
  c4_StorageRoot old = db;
  ASSERT_TRUE(db.rollback());
  EXPECT_EQ(old.persist(), nullptr);
  EXPECT_FALSE(old.commit());
  EXPECT_FALSE(old.rollback());
  EXPECT_EQ(old.freeSpace(), -1);
  EXPECT_EQ(db.view("v").rowCount(), 1);
}

}  // namespace
