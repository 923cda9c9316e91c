// Tests of the storage-level operations: defining, redefining and
// dropping top-level views, descriptions and layouts, handles on an
// existing storage, what a dropped view leaves in the datafile, and what
// the storage tells of the file beneath it.

#include "persist/storage_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/strategy.h"
#include "core/view_handle.h"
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

TEST(StorageRootTest, DroppedViewTakesItsRowsAlong) {
  ScratchFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    db.getAs("v[a:I,s[x:I]]").setRowCount(3);
    db.view("loose").setRowCount(2);  // named, never described
    ASSERT_TRUE(db.commit());
    db.getAs("v");
    db.getAs("loose");
    EXPECT_EQ(db.getAs("v[a:I,s[x:I]]").rowCount(), 0);
    EXPECT_EQ(db.view("loose").rowCount(), 0);
    ASSERT_TRUE(db.commit());
  }
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  EXPECT_EQ(db.view("v").rowCount(), 0);
}

// A column keeps its values in its type; a description that gave it
// another one could not be read back after a commit.
TEST(StorageRootTest, TypeChangeOfAViewWithRowsIsRefused) {
  ScratchFile file;
  const c4_IntProp a("a");
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    c4_ViewHandle v = db.getAs("v[a:I,b:S]");
    v.setRowCount(2);
    c4_CellRef(v.row(1), a).setInt(42);
    c4_ViewHandle empty = db.getAs("w[a:I]");
    EXPECT_FALSE(db.canDefine("v[a:S,b:S]"));
    EXPECT_FALSE(db.canDefine("v[a:I,b[x:I]]"));
    EXPECT_TRUE(db.canDefine("v[b:S,a:I,c:D]"));
    EXPECT_TRUE(db.canDefine("w[a:S]"));
    EXPECT_TRUE(db.canDefine("v"));
    EXPECT_EQ(db.getAs("v[a:S,b:S]").rowCount(), 0);
    EXPECT_FALSE(db.setStructure("v[a:S,b:S],w[a:I]"));
    EXPECT_EQ(std::string(db.description().text()), "v[a:I,b:S],w[a:I]");
    c4_ViewHandle retyped = db.getAs("w[a:S]");
    retyped.setRowCount(1);
    c4_CellRef(retyped.row(0), c4_StringProp("a")).setText("text");
    ASSERT_TRUE(db.commit());
  }
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  EXPECT_EQ(c4_CellRef(db.view("v").row(1), a).asInt(), 42);
  EXPECT_EQ(
      std::string(c4_CellRef(db.view("w").row(0), c4_StringProp("a")).asText()),
      "text");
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

TEST(StorageRootTest, HasFileOnlyWhenSomethingHoldsTheBytes) {
  ScratchFile file;
  file.remove();
  EXPECT_FALSE(c4_StorageRoot().hasFile());
  EXPECT_FALSE(c4_StorageRoot(file.path(), c4_OpenMode::kReadOnly)
                   .hasFile());  // missing file
  EXPECT_TRUE(c4_StorageRoot(file.path(), c4_OpenMode::kReadWrite)
                  .hasFile());  // created
  EXPECT_TRUE(c4_StorageRoot(file.path(), c4_OpenMode::kReadOnly).hasFile());
}

TEST(StorageRootTest, FreeSpaceBoundsListTheFreeBlocksAndTheLimit) {
  ScratchFile file;
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
  c4_ViewHandle v = db.getAs("v[a:I]");
  v.setRowCount(1);
  const c4_IntProp a("a");
  // The second commit grows the datafile to 90 bytes; the third fits in
  // place at the positions of the first and leaves 29 to 74 free: the
  // first generation's end records, the extension header and the second
  // generation's columns.
  for (int value : {5, 6, 7}) {
    v.cell(0, a).setInt(value);
    ASSERT_TRUE(db.commit());
  }
  std::vector<int32_t> bounds;
  ASSERT_TRUE(db.freeSpaceBounds(&bounds));
  EXPECT_EQ(bounds, (std::vector<int32_t>{0, 29, 74, 90}));
  EXPECT_EQ(db.freeSpace(), 1);

  // Without a free-space map the list is left as it was.
  ScratchFile other;
  const std::vector<int32_t> untouched{1, 2};
  for (c4_StorageRoot storage :
       {c4_StorageRoot(), c4_StorageRoot(other.path(), c4_OpenMode::kExtend),
        c4_StorageRoot(file.path(), c4_OpenMode::kReadOnly)}) {
    bounds = untouched;
    EXPECT_FALSE(storage.freeSpaceBounds(&bounds));
    EXPECT_EQ(bounds, untouched);
  }
}

TEST(StorageRootTest, DatafileEndScansBackFromTheFileEnd) {
  ScratchFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    c4_ViewHandle v = db.getAs("v[a:I]");
    v.setRowCount(1);
    v.cell(0, c4_IntProp("a")).setInt(5);
    ASSERT_TRUE(db.commit());
  }
  const std::vector<uint8_t> datafile = file.read();
  EXPECT_EQ(c4_StorageRoot::datafileEnd(file.path()), int(datafile.size()));

  // Behind other bytes the end is a position in the whole file, and the
  // file is left as it was.
  const size_t host = 100;
  std::vector<uint8_t> hosted(host + datafile.size(), 'x');
  std::copy(datafile.begin(), datafile.end(), hosted.begin() + host);
  file.write(hosted);
  EXPECT_EQ(c4_StorageRoot::datafileEnd(file.path()), int(hosted.size()));
  EXPECT_EQ(file.read(), hosted);

  // Bytes after the datafile hide it.
  hosted.push_back(0);
  file.write(hosted);
  EXPECT_EQ(c4_StorageRoot::datafileEnd(file.path()),
            c4_StorageRoot::kNoDatafile);
  file.write({});
  EXPECT_EQ(c4_StorageRoot::datafileEnd(file.path()),
            c4_StorageRoot::kNoDatafile);
  file.remove();
  EXPECT_EQ(c4_StorageRoot::datafileEnd(file.path()), c4_StorageRoot::kNoFile);
}

}  // namespace
