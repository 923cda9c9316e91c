// Tests for c4_HandlerSeq: its three roles, restructuring, loading
// structure (current and legacy, sound and damaged), moving rows between
// tables and teardown.

#include "core/handler_seq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/field_def.h"
#include "core/handler.h"
#include "core/prop.h"
#include "core/row_cursor.h"
#include "core/varint.h"
#include "testing/datafile_image.h"
#include "testing/format_test_storage.h"
#include "testing/test_table.h"

namespace {

// Tests reach cells through these property objects. A property whose name matches a described
// field uses that field's column. An undescribed one, such as kD on a table without d, gets a
// column added on first write, placed after the described ones.
const c4_IntProp kA("a");
const c4_StringProp kB("b");
const c4_BytesProp kC("c");
const c4_StringProp kD("d");
const c4_StringProp kName("name");
const c4_ViewProp kKids("kids");
const c4_IntProp kX("x");

// Lists every handler in column order, both described and trailing undescribed ones, as name:type.
// The letter comes from columnType rather than the property, so a kept column of an older type
// shows its own letter. For example, after layout "a:S" replaces "a:I" on a table with rows, it
// still reads "a:I".
std::string columnNames(c4_HandlerSeq& seq) {
  std::string out;
  for (int c = 0; c < seq.handlerCount(); ++c) {
    if (c > 0) out += ",";
    out += seq.handlerAt(c)->property().propName().text();
    out += ":";
    out += seq.columnType(c);
  }
  return out;
}

// A free-standing table with a layout, holding a reference.
class TableRef {
 public:
  // Takes one reference as soon as the table is built and gives it back in the destructor. The
  // table is never deleted directly, only released.
  explicit TableRef(const char* fieldList)
      : seq_(new c4_HandlerSeq(c4_FieldDef::parseRoot(fieldList))) {
    seq_->addRef();
  }
  ~TableRef() { seq_->release(); }
  c4_HandlerSeq& operator*() { return *seq_; }
  c4_HandlerSeq* operator->() { return seq_; }

 private:
  c4_HandlerSeq* seq_;
};

// Rows go on at rowCount, so the n-th call fills row n. On a layout without c, writing kC adds c
// as an extra column after the described ones, even when the text is empty.
void appendRow(c4_HandlerSeq& seq, int a, const char* b, const char* c) {
  const int row = seq.rowCount();
  seq.resize(row + 1);
  seq.writeCell(row, kA, intValue(a));
  seq.writeCell(row, kB, textValue(b));
  seq.writeCell(row, kC, bytesValue(c));
}

}  // namespace

// --- Roles ---

TEST(HandlerSeqTest, FreeStandingTableTakesColumnsFromItsLayout) {
  // The nested field kids[x:I] becomes a single V column. structureText returns the field list as
  // given. With no home there is no persistence and no column is stored.
  TableRef table("a:I,b:S,kids[x:I]");
  EXPECT_EQ(columnNames(*table), "a:I,b:S,kids:V");
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_STREQ(table->structureText(), "a:I,b:S,kids[x:I]");
  EXPECT_EQ(table->persistence(), nullptr);
  EXPECT_FALSE(table->handlerAt(0)->isStored());
}

// Without a layout the first writeCell of b adds its column. Row 0 was never written and reads as
// empty text, while row 1 holds the value.
TEST(HandlerSeqTest, TableWithoutLayoutAddsColumnsAsUsed) {
  c4_HandlerSeq* table = new c4_HandlerSeq();
  table->addRef();
  EXPECT_EQ(table->structureText(), nullptr);
  EXPECT_EQ(table->fieldCount(), 0);
  table->resize(2);
  table->writeCell(1, kB, textValue("x"));
  EXPECT_EQ(columnNames(*table), "b:S");
  EXPECT_EQ(readText(*table, 0, kB), "");
  EXPECT_EQ(readText(*table, 1, kB), "x");
  table->release();
}

TEST(HandlerSeqTest, StorageRootHasOneRowAndListsTopLevelViews) {
  // Before any layout the root already has its one row and an empty description. setLayout keeps
  // that single row. Each top-level view comes back as a subview whose parent is the root, at
  // depth 1, with stored handlers because it shares the storage home.
  FormatTestStorage storage;
  EXPECT_EQ(storage.root().rowCount(), 1);
  EXPECT_TRUE(storage.root().isRoot());
  EXPECT_STREQ(storage.root().structureText(), "");
  storage.setLayout("people[name:S,age:I],tags[tag:S]");
  EXPECT_EQ(storage.root().rowCount(), 1);
  EXPECT_STREQ(storage.root().structureText(),
               "people[name:S,age:I],tags[tag:S]");
  c4_HandlerSeq& people = storage.view("people");
  EXPECT_EQ(columnNames(people), "name:S,age:I");
  EXPECT_EQ(people.parent(), &storage.root());
  EXPECT_EQ(people.depth(), 1);
  EXPECT_TRUE(people.handlerAt(0)->isStored());
}

TEST(HandlerSeqTest, FieldForHandlerOnlyFindsDescribedColumns) {
  TableRef table("a:I");
  // ensureColumn on an undescribed property appends it at index 1, after the one described column.
  // Only column 0 has a field.
  const int extra = table->ensureColumn(kB);
  ASSERT_EQ(extra, 1);
  const c4_FieldDef* field = table->fieldForHandler(table->handlerAt(0));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->fieldName(), "a");
  EXPECT_EQ(table->fieldForHandler(table->handlerAt(1)), nullptr);
}

TEST(HandlerSeqTest, RecursiveLayoutRepeatsAtEveryLevel) {
  // The "^" in kids[^] makes kids repeat the enclosing layout. Every level down therefore shows
  // name:S,kids:V, one level deeper than its parent. Each level is given a row before subviewAt
  // asks for the subview in row 0.
  TableRef tree("name:S,kids[^]");
  tree->resize(1);
  c4_HandlerSeq* level = &*tree;
  for (int depth = 1; depth <= 4; ++depth) {
    const int kids = level->findColumn(kKids.propId());
    ASSERT_GE(kids, 0);
    level->resize(1);
    level = level->subviewAt(kids, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(columnNames(*level), "name:S,kids:V") << depth;
    EXPECT_EQ(level->depth(), depth);
  }
}

TEST(HandlerSeqTest, UnknownTypeLetterGetsAnIntegerColumn) {
  // An unknown letter X still yields a column, shown with type I. Writing 10 and 9 and comparing
  // row 0 against row 1's fetched value shows the two compare as integers.
  TableRef table("x:X");
  EXPECT_EQ(columnNames(*table), "x:I");
  table->resize(2);
  table->writeCell(0, kX, intValue(10));
  table->writeCell(1, kX, intValue(9));
  c4_ByteBuf nine;
  table->handlerAt(0)->fetchValue(1, nine, true);
  EXPECT_GT(table->handlerAt(0)->compareValue(0, nine), 0);  // 10 > 9
}

// --- Restructuring ---

TEST(HandlerSeqTest, RestructureReordersKeepsValuesAndAddsDefaults) {
  // Two rows are filled before the layout is reordered. The checks below follow them through the
  // new column order.
  TableRef table("a:I,b:S,c:B");
  appendRow(*table, 1, "one", "x");
  appendRow(*table, 2, "two", "yy");
  table->applyLayout(c4_FieldDef::parseRoot("c:B,a:I,d:S"));
  // The new layout sets the order c, a, d. b leaves the layout but stays as a fourth column with
  // its values. fieldCount counts only the three described fields.
  EXPECT_EQ(columnNames(*table), "c:B,a:I,d:S,b:S");
  EXPECT_EQ(table->fieldCount(), 3);
  for (int row = 0; row < 2; ++row) {
    // d is new, so every row reads the default empty text with a cell size of 0.
    EXPECT_EQ(readText(*table, row, kD), "") << row;
    EXPECT_EQ(table->cellSize(row, kD.propId()), 0);
  }
  EXPECT_EQ(readInt(*table, 1, kA), 2);
  EXPECT_EQ(readText(*table, 0, kB), "one");
  EXPECT_EQ(readBytes(*table, 1, kC), "yy");
  // Columns are found by property after the reorder.
  table->writeCell(0, kA, intValue(7));
  EXPECT_EQ(readInt(*table, 0, kA), 7);
}

TEST(HandlerSeqTest, TypeChangeInLayoutKeepsTheColumn) {
  TableRef table("a:I");
  table->resize(1);
  table->writeCell(0, kA, intValue(42));
  table->applyLayout(c4_FieldDef::parseRoot("a:S"));
  EXPECT_EQ(columnNames(*table), "a:I");
  EXPECT_EQ(readInt(*table, 0, kA), 42);
}

TEST(HandlerSeqTest, TypeChangeInATableWithoutRowsReplacesTheColumn) {
  // With no rows nothing can be lost. Both columns are replaced by string columns in the new
  // order, and the former subview column kids becomes an ordinary S column.
  TableRef table("a:I,kids[x:I]");
  table->applyLayout(c4_FieldDef::parseRoot("kids:S,a:S"));
  EXPECT_EQ(columnNames(*table), "kids:S,a:S");
  table->resize(1);
  table->writeCell(0, kA, textValue("text"));
  EXPECT_EQ(readText(*table, 0, kA), "text");
}

TEST(HandlerSeqTest, RetypesValuesWhereRowsHoldThem) {
  TableRef table("a:I,kids[x:I]");
  // No rows yet, so neither the retyped a nor kids turned into an integer counts.
  EXPECT_FALSE(table->retypesValues(*c4_FieldDef::parseRoot("a:S,kids:I")));
  table->resize(2);
  // Builds the subview in row 1 of kids (column 1). It has no rows, so the x:S case right after is
  // still false.
  c4_HandlerSeq* kids = table->subviewAt(1, 1);
  // A subview without rows takes another type of x.
  EXPECT_FALSE(table->retypesValues(*c4_FieldDef::parseRoot("a:I,kids[x:S]")));
  kids->resize(1);
  // A column not described counts as much as a described one.
  table->writeCell(0, kD, textValue("note"));
  // Case by case: a layout that only adds fields, or leaves out a, changes nothing. "b:S" names no
  // existing column. Giving a S, x S, kids I, d I, or x a nested view each retypes a column that
  // holds values.
  struct Case {
    const char* layout;
    bool retypes;
  } cases[] = {
      {"a:I,kids[x:I]", false},
      {"kids[x:I,y:S],d:S,z:D", false},
      {"b:S", false},
      {"a:S,kids[x:I]", true},
      {"a:I,kids[x:S]", true},
      {"a:I,kids:I", true},
      {"a:I,kids[x:I],d:I", true},
      {"kids[x[y:I]]", true},
      {"x:S,kids[^]", true},  // kids repeats the layout: its x gets S
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table->retypesValues(*c4_FieldDef::parseRoot(c.layout)),
              c.retypes)
        << c.layout;
  }
}

// After commit and reopen, v's subviews exist only in the datafile. retypesValues must build them
// to find the row that holds x. Adding y there is not a retype.
TEST(HandlerSeqTest, RetypesValuesLooksIntoStoredSubviewsNotYetBuilt) {
  FormatTestStorage storage;
  storage.setLayout("v[a:I,w[x:I]]");
  c4_HandlerSeq& v = storage.view("v");
  v.resize(1);
  v.subviewAt(1, 0)->resize(1);
  storage.commit();
  bool loaded = false;
  // The flag reports whether the reopened copy loaded its structure without damage.
  auto copy = storage.reopen(&loaded);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(
      copy->root().retypesValues(*c4_FieldDef::parseRoot("v[a:I,w[x:S]]")));
  EXPECT_FALSE(
      copy->root().retypesValues(*c4_FieldDef::parseRoot("v[a:I,w[x:I,y:S]]")));
}

TEST(HandlerSeqTest, RemovingAnUndescribedColumnDropsItsValues) {
  // removeUndescribedColumn leaves column 0 because it is described, and ignores 5 because only
  // columns 0 and 1 exist.
  TableRef table("a:I");
  table->resize(1);
  table->writeCell(0, kD, textValue("gone"));
  table->removeUndescribedColumn(0);  // described: stays
  table->removeUndescribedColumn(5);  // out of range
  EXPECT_EQ(columnNames(*table), "a:I,d:S");
  // Dropping d drops its values too, so reading d afterwards gives empty text rather than "gone".
  table->removeUndescribedColumn(1);
  EXPECT_EQ(columnNames(*table), "a:I");
  EXPECT_EQ(readText(*table, 0, kD), "");
}

TEST(HandlerSeqTest, RestructureReachesExistingSubviews) {
  // The subview object built before the change is restructured in place. Its columns follow the
  // parent's new field for kids, and x keeps 3.
  TableRef table("name:S,kids[x:I]");
  table->resize(2);
  c4_HandlerSeq* kids = table->subviewAt(1, 1);
  kids->resize(1);
  kids->writeCell(0, kX, intValue(3));
  table->applyLayout(c4_FieldDef::parseRoot("kids[y:S,x:I],name:S"));
  EXPECT_EQ(columnNames(*kids), "y:S,x:I");
  EXPECT_EQ(readInt(*kids, 0, kX), 3);
  // Dropping the subview column from the layout strips its subviews.
  table->applyLayout(c4_FieldDef::parseRoot("name:S"));
  EXPECT_EQ(kids->field(), nullptr);
  EXPECT_EQ(readInt(*kids, 0, kX), 3);
}

TEST(HandlerSeqTest, RestructureOfStoredSubviewsBeforeFirstUseKeepsValues) {
  // The stored columns were written in the old order; restructuring before
  // the subviews are touched must not read them in the new one.
  FormatTestStorage storage;
  storage.setLayout("v[a:I,b:S]");
  c4_HandlerSeq& v = storage.view("v");
  appendRow(v, 5, "five", "");
  storage.commit();
  bool loaded = false;
  auto copy = storage.reopen(&loaded);
  ASSERT_TRUE(loaded);
  // The layout changes before view "v" of the copy has been touched. The stored columns still have
  // to map back to a = 5 and b = "five".
  copy->setLayout("v[b:S,a:I]");
  c4_HandlerSeq& moved = copy->view("v");
  EXPECT_EQ(columnNames(moved), "b:S,a:I");
  EXPECT_EQ(readInt(moved, 0, kA), 5);
  EXPECT_EQ(readText(moved, 0, kB), "five");
}

// --- Moving rows ---

TEST(HandlerSeqTest, ExchangeRowsSwapsValuesAndSubviewObjects) {
  // Both views live in one storage, so exchangeRows swaps names and moves the subview objects
  // themselves. pKids now belongs to q, with q's field for kids, and still has its 3 rows, which
  // shows it was not copied.
  FormatTestStorage storage;
  storage.setLayout("p[name:S,kids[x:I]],q[name:S,kids[x:I]]");
  c4_HandlerSeq& p = storage.view("p");
  c4_HandlerSeq& q = storage.view("q");
  p.resize(1);
  q.resize(2);
  p.writeCell(0, kName, textValue("from p"));
  q.writeCell(1, kName, textValue("from q"));
  c4_HandlerSeq* pKids = p.subviewAt(1, 0);
  pKids->resize(3);
  c4_HandlerSeq* qKids = q.subviewAt(1, 1);
  p.exchangeRows(0, q, 1);
  EXPECT_EQ(readText(p, 0, kName), "from q");
  EXPECT_EQ(readText(q, 1, kName), "from p");
  EXPECT_EQ(q.subviewAt(1, 1), pKids);
  EXPECT_EQ(p.subviewAt(1, 0), qKids);
  EXPECT_EQ(pKids->parent(), &q);
  EXPECT_EQ(qKids->parent(), &p);
  EXPECT_EQ(pKids->field(), q.fieldForHandler(q.handlerAt(1)));
  EXPECT_EQ(pKids->rowCount(), 3);
}

TEST(HandlerSeqTest, ExchangeRowsBetweenStoragesCopiesSubviews) {
  // The two tables belong to different storages. Each side ends up with a subview whose home is
  // its own storage's home and whose contents came from the other side: a gets b's two rows, with
  // x = 2 in row 1, and b gets a's one row, with x = 1. The test checks contents and homes, not
  // object identity.
  FormatTestStorage one;
  FormatTestStorage two;
  one.setLayout("v[kids[x:I]]");
  two.setLayout("v[kids[x:I]]");
  c4_HandlerSeq& a = one.view("v");
  c4_HandlerSeq& b = two.view("v");
  a.resize(1);
  b.resize(1);
  c4_HandlerSeq* aKids = a.subviewAt(0, 0);
  aKids->resize(1);
  aKids->writeCell(0, kX, intValue(1));
  c4_HandlerSeq* bKids = b.subviewAt(0, 0);
  bKids->resize(2);
  bKids->writeCell(1, kX, intValue(2));
  a.exchangeRows(0, b, 0);
  c4_HandlerSeq* nowA = a.subviewAt(0, 0);
  c4_HandlerSeq* nowB = b.subviewAt(0, 0);
  EXPECT_EQ(nowA->home(), &one.home());
  EXPECT_EQ(nowB->home(), &two.home());
  ASSERT_EQ(nowA->rowCount(), 2);
  EXPECT_EQ(readInt(*nowA, 1, kX), 2);
  ASSERT_EQ(nowB->rowCount(), 1);
  EXPECT_EQ(readInt(*nowB, 0, kX), 1);
}

TEST(HandlerSeqTest, MovingARowMovesItsSubview) {
  // Each row gets its own subview with row + 1 rows, so the objects can be told apart after the
  // move.
  TableRef table("name:S,kids[x:I]");
  table->resize(3);
  std::vector<c4_HandlerSeq*> kids;
  for (int row = 0; row < 3; ++row) {
    kids.push_back(table->subviewAt(1, row));
    kids.back()->resize(row + 1);
  }
  // moveRow(2, 0) puts row 2 first and shifts rows 0 and 1 down one. The subview objects travel
  // with their rows, so the front subview is the one with 3 rows.
  table->moveRow(2, 0);
  EXPECT_EQ(table->subviewAt(1, 0), kids[2]);
  EXPECT_EQ(table->subviewAt(1, 1), kids[0]);
  EXPECT_EQ(table->subviewAt(1, 2), kids[1]);
  EXPECT_EQ(table->subviewAt(1, 0)->rowCount(), 3);
}

// --- Teardown ---

TEST(HandlerSeqTest, ClosedStorageLeavesHeldSubviewWithoutColumns) {
  // The extra reference keeps v alive after its storage is gone. Afterwards it has no columns,
  // home or field, but keeps its 4 rows.
  c4_HandlerSeq* held = nullptr;
  {
    FormatTestStorage storage;
    storage.setLayout("v[a:I]");
    held = &storage.view("v");
    held->resize(4);
    held->addRef();
  }
  EXPECT_EQ(held->handlerCount(), 0);
  EXPECT_EQ(held->rowCount(), 4);
  EXPECT_EQ(held->home(), nullptr);
  EXPECT_EQ(held->field(), nullptr);
  held->release();
}

namespace {

// Counts doAutoCommit calls and records its own destruction through pointers that outlive it.
class CountingHome : public FormatTestHome {
 public:
  CountingHome(int* commits, bool* deleted)
      : commits_(commits), deleted_(deleted) {}
  ~CountingHome() override { *deleted_ = true; }
  void doAutoCommit() override { ++*commits_; }

 private:
  int* commits_;
  bool* deleted_;
};

}  // namespace

TEST(HandlerSeqTest, StorageRootCommitsAndDeletesItsHomeWhenDestroyed) {
  int commits = 0;
  bool deleted = false;
  // The root is given the home and keeps it. The test never deletes the home: the last release
  // both commits once and destroys it.
  c4_HandlerSeq* root = new c4_HandlerSeq(new CountingHome(&commits, &deleted));
  root->defineRoot();
  root->addRef();
  root->release();
  EXPECT_EQ(commits, 1);
  EXPECT_TRUE(deleted);
}

TEST(HandlerSeqTest, DetachedRootNeitherCommitsNorDeletesItsHome) {
  int commits = 0;
  bool deleted = false;
  CountingHome* home = new CountingHome(&commits, &deleted);
  c4_HandlerSeq* old = new c4_HandlerSeq(home);
  old->defineRoot();
  old->addRef();
  // detachFromParent makes the table stop being a root. The release then neither commits nor
  // deletes the home, so the test deletes it.
  old->detachFromParent();  // as a rollback does
  EXPECT_FALSE(old->isRoot());
  old->release();
  EXPECT_EQ(commits, 0);
  EXPECT_FALSE(deleted);
  delete home;
}

TEST(HandlerSeqTest, PartialDetachDropsOnlyUndescribedStoredColumns) {
  FormatTestStorage storage;
  storage.setLayout("v[a:I,b:S]");
  c4_HandlerSeq& v = storage.view("v");
  v.resize(1);
  // The narrower layout keeps b as a stored undescribed column. The partial detach removes only
  // that column and keeps the home.
  storage.setLayout("v[a:I]");
  EXPECT_EQ(columnNames(v), "a:I,b:S");
  storage.root().detachFromStorage(false);
  EXPECT_EQ(columnNames(v), "a:I");
  EXPECT_EQ(v.home(), &storage.home());
}

// --- Loading structure ---

namespace {

// The structure section of DatafileImage::example45: v[a:I], one row of
// v with a = 5; a's column at 8 (6 bytes), v's subview column at 14.
std::vector<uint8_t> example45Structure() {
  const std::vector<uint8_t> image = DatafileImage::example45();
  return std::vector<uint8_t>(image.begin() + 18, image.begin() + 29);
}

// example45 with extra bytes appended at position 45.
std::vector<uint8_t> example45With(const std::vector<uint8_t>& extra) {
  return Concat(DatafileImage::example45(), extra);
}

// Row count of a top-level view after loading. Damaged subview data shows up here as 0.
int viewRows(FormatTestStorage& storage, const char* name) {
  return storage.view(name).rowCount();
}

}  // namespace

TEST(HandlerSeqLoadTest, LoadsTheExampleDatafile) {
  FormatTestStorage storage(DatafileImage::example45());
  // On success the home's occupied list of (position, size) pairs must include both a's column at
  // 8 and v's subview column at 14.
  ASSERT_TRUE(storage.load(example45Structure()));
  EXPECT_STREQ(storage.root().structureText(), "v[a:I]");
  EXPECT_EQ(storage.root().rowCount(), 1);
  c4_HandlerSeq& v = storage.view("v");
  ASSERT_EQ(v.rowCount(), 1);
  EXPECT_EQ(readInt(v, 0, kA), 5);
  const std::vector<std::pair<int, int>> used = storage.home().occupied;
  EXPECT_NE(std::find(used.begin(), used.end(), std::make_pair(14, 4)),
            used.end());
  EXPECT_NE(std::find(used.begin(), used.end(), std::make_pair(8, 6)),
            used.end());
}

TEST(HandlerSeqLoadTest, DamagedRootStreamFailsAndLeavesAnEmptyRoot) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no bytes", {}},
      {"description past the end",
       StructureBytes().num(0).num(50).raw({'v', '['}).bytes()},
      {"negative description length", StructureBytes().num(0).num(-3).bytes()},
      {"negative row count",
       StructureBytes().num(0).text("v[a:I]").num(-1).bytes()},
      {"two root rows", StructureBytes().num(0).text("v[a:I]").num(2).bytes()},
      {"row count beyond the limit",
       StructureBytes().num(0).text("v[a:I]").num(1 << 30).bytes()},
      {"locations cut short",
       StructureBytes().num(0).text("v[a:I]").num(1).num(4).bytes()},
      {"invalid number", StructureBytes()
                             .num(0)
                             .text("v[a:I]")
                             .raw({0, 0, 0, 0, 0, 0, 0})
                             .bytes()},
  };
  // Each case gets a fresh storage. A failed root load still leaves the root's single row, with
  // every column's value at row 0 of size 0. The row count 1 << 30 fails because it exceeds
  // kMaxStoredRows (1 << 26). num(4) alone gives a size with no position after it.
  for (const auto& c : cases) {
    FormatTestStorage storage(DatafileImage::example45());
    EXPECT_FALSE(storage.load(c.bytes)) << c.name;
    EXPECT_EQ(storage.root().rowCount(), 1) << c.name;
    for (int col = 0; col < storage.root().handlerCount(); ++col) {
      EXPECT_EQ(storage.root().handlerAt(col)->valueSize(0), 0) << c.name;
    }
  }
}

TEST(HandlerSeqLoadTest, ColumnOutsideTheFileReadsEmpty) {
  FormatTestStorage storage(DatafileImage::example45());
  // The location gives size 4 at position 1000, beyond the image. Loading still succeeds, and the
  // column just reads as empty, so v has no rows.
  const auto bytes =
      StructureBytes().num(0).text("v[a:I]").num(1).loc(4, 1000).bytes();
  EXPECT_TRUE(storage.load(bytes));
  EXPECT_EQ(viewRows(storage, "v"), 0);
}

TEST(HandlerSeqLoadTest, DamagedSubviewStreamsGiveEmptyViews) {
  // One more than the limit, so the row count is rejected even though the stream is well formed.
  const int kTooMany = c4_HandlerSeq::kMaxStoredRows + 1;
  const struct {
    const char* name;
    std::vector<uint8_t> stream;  // v's subview column, at 45
  } cases[] = {
      {"runs past its column", StructureBytes().num(0).num(1).num(6).bytes()},
      {"too many rows",
       StructureBytes().num(0).num(kTooMany).loc(6, 8).bytes()},
      {"negative rows", StructureBytes().num(0).num(-5).loc(6, 8).bytes()},
      {"invalid number", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  // Each damaged stream is v's subview column at 45. Damage below the root does not fail the root
  // load, and only v reads as empty.
  for (const auto& c : cases) {
    FormatTestStorage storage(example45With(c.stream));
    const auto bytes = StructureBytes()
                           .num(0)
                           .text("v[a:I]")
                           .num(1)
                           .loc(int(c.stream.size()), 45)
                           .bytes();
    EXPECT_TRUE(storage.load(bytes)) << c.name;
    EXPECT_EQ(viewRows(storage, "v"), 0) << c.name;
  }
}

TEST(HandlerSeqLoadTest, LaterRowsAfterADamagedSubviewReadEmpty) {
  // v[kids[a:I]] with three rows of v: the first has a sound kids stream,
  // the second runs past the column.
  const auto kidsColumn = StructureBytes()
                              .num(0)
                              .num(1)
                              .loc(6, 8)  // row 0: a = 5
                              .num(0)
                              .num(1)
                              .num(6)  // row 1: cut short
                              .bytes();
  auto image = example45With(kidsColumn);  // kids column at 45
  // Where v's column will start: the end of the image before vColumn is appended.
  const int vAt = int(image.size());
  const auto vColumn =
      StructureBytes().num(0).num(3).loc(int(kidsColumn.size()), 45).bytes();
  image = Concat(image, vColumn);
  FormatTestStorage storage(image);
  ASSERT_TRUE(storage.load(StructureBytes()
                               .num(0)
                               .text("v[kids[a:I]]")
                               .num(1)
                               .loc(int(vColumn.size()), vAt)
                               .bytes()));
  c4_HandlerSeq& v = storage.view("v");
  ASSERT_EQ(v.rowCount(), 3);
  // cellSize of kids gives the subview's row count. Row 0 keeps its sound stream, and row 1,
  // damaged, reads empty. Row 2 has no stream of its own and reads empty as well.
  EXPECT_EQ(v.cellSize(0, kKids.propId()), 1);
  EXPECT_EQ(readInt(*v.subviewAt(0, 0), 0, kA), 5);
  EXPECT_EQ(v.cellSize(1, kKids.propId()), 0);
  EXPECT_EQ(v.cellSize(2, kKids.propId()), 0);
}

TEST(HandlerSeqLoadTest, SubviewColumnTooShortForItsRowsIsDamage) {
  // v[a:I,kids[x:I]]: a holds zeros (no bytes); kids holds `stored` bytes
  // of 0x80, the numbers 0 and 0 of rows without rows. Each row needs two.
  const struct {
    const char* name;
    int rows;
    int stored;
    int expectedRows;
  } cases[] = {
      {"two bytes per row", 3, 6, 3},
      {"more than needed", 3, 9, 3},
      {"one byte short", 3, 5, 0},
      {"huge row count, no bytes", 1 << 20, 0, 0},
      {"huge row count, a few bytes", c4_HandlerSeq::kMaxStoredRows, 8, 0},
  };
  // Three rows need six bytes, so five is one short and v loses all its rows. kMaxStoredRows is
  // within the limit, so that case fails because eight bytes cannot cover the rows, not because
  // the count is too large.
  for (const auto& c : cases) {
    auto image = example45With(std::vector<uint8_t>(size_t(c.stored), 0x80));
    const int vAt = int(image.size());
    const auto vColumn =
        StructureBytes().num(0).num(c.rows).loc(0, 0).loc(c.stored, 45).bytes();
    image = Concat(image, vColumn);
    FormatTestStorage storage(image);
    ASSERT_TRUE(storage.load(StructureBytes()
                                 .num(0)
                                 .text("v[a:I,kids[x:I]]")
                                 .num(1)
                                 .loc(int(vColumn.size()), vAt)
                                 .bytes()))
        << c.name;
    c4_HandlerSeq& v = storage.view("v");
    ASSERT_EQ(v.rowCount(), c.expectedRows) << c.name;
    for (int row = 0; row < c.expectedRows; ++row)
      EXPECT_EQ(v.cellSize(row, kKids.propId()), 0) << c.name;
  }
}

TEST(HandlerSeqLoadTest, DescriptionWithManyViewsLoadsInOneStepEach) {
  // A datafile may describe tens of thousands of top-level views in a few
  // bytes each; placing each column must not search all columns placed
  // before it.
  const int kViews = 30000;
  std::string description;
  StructureBytes root;
  for (int i = 0; i < kViews; ++i) {
    if (i > 0) description += ",";
    description += "v" + std::to_string(i) + "[a:I]";
  }
  root.num(0).text(description).num(1);
  // Each view gets an empty location (0, 0), so every view loads with no rows. The column count
  // must equal the number of views, and the description must come back unchanged.
  for (int i = 0; i < kViews; ++i) root.loc(0, 0);
  FormatTestStorage storage(DatafileImage::example45());
  ASSERT_TRUE(storage.load(root.bytes()));
  ASSERT_EQ(storage.root().handlerCount(), kViews);
  EXPECT_EQ(std::string(storage.root().structureText()), description);
  EXPECT_EQ(viewRows(storage, "v29999"), 0);
}

TEST(HandlerSeqLoadTest, SharedSubviewColumnIsReadOnce) {
  // Both views point at the subview column at 14.
  FormatTestStorage storage(DatafileImage::example45());
  // Both locations name the same four bytes. v, first in field order, reads the row, and w finds
  // the bytes already taken and reads empty.
  ASSERT_TRUE(storage.load(StructureBytes()
                               .num(0)
                               .text("v[a:I],w[a:I]")
                               .num(1)
                               .loc(4, 14)
                               .loc(4, 14)
                               .bytes()));
  EXPECT_EQ(viewRows(storage, "v"), 1);
  EXPECT_EQ(viewRows(storage, "w"), 0);
}

// Tables reachable from seq through subviews that exist, seq included.
int countTables(c4_HandlerSeq& seq) {
  // Counts seq itself, then recurses only into rows where hasSubviewAt is true, so counting builds
  // no subviews of its own.
  int tables = 1;
  for (int c = 0; c < seq.handlerCount(); ++c) {
    if (!seq.isSubviewColumn(c)) continue;
    for (int row = 0; row < seq.rowCount(); ++row) {
      if (seq.handlerAt(c)->hasSubviewAt(row))
        tables += countTables(*seq.subviewAt(c, row));
    }
  }
  return tables;
}

TEST(HandlerSeqLoadTest, OverlappingSubviewColumnsAreReadOnce) {
  // t[kids[^]] with n rows; row k's subview has m - k rows, and its kids
  // column is the tail of a column E that starts at E's row k. E holds m
  // streams of one row each (whose own kids column is a shared pair of
  // zeros). Were each tail read as a column of its own, some n * 6 + m * 5
  // bytes would build about n * m tables; bytes already read for one
  // subview column are not read again for another.
  const int n = 100;
  const int m = n + 30;       // every tail at least 128 bytes
  const int kRowOfE = 5;      // 0, 1 row, a 2-byte location of 2 bytes
  const int zeros = 1 << 10;  // positions take two bytes
  const int e = zeros + 2;
  // With n = 100: m = 130, sizeE = 650, e = 1026 and d = 1676. E occupies 1026 to 1675, and D
  // starts right after it.
  const int sizeE = m * kRowOfE;
  const int d = e + sizeE;
  std::vector<uint8_t> image = DatafileImage::example45();
  // Pads the image with zeros up to 1024. The two bytes added next sit at 1024 and 1025, the
  // shared column every row of E points at.
  image.resize(size_t(zeros), 0);
  image = Concat(image, {0x80, 0x80});
  StructureBytes rowsOfE;
  for (int i = 0; i < m; ++i) rowsOfE.num(0).num(1).loc(2, zeros);
  image = Concat(image, rowsOfE.bytes());
  StructureBytes rowsOfD;
  for (int k = 0; k < n; ++k)
    rowsOfD.num(0).num(m - k).loc(sizeE - k * kRowOfE, e + k * kRowOfE);
  // Checks that D begins exactly where the arithmetic above puts it.
  ASSERT_EQ(int(image.size()), d);
  image = Concat(image, rowsOfD.bytes());
  const int tAt = int(image.size());
  const auto tColumn = StructureBytes()
                           .num(0)
                           .num(n)
                           .loc(int(rowsOfD.bytes().size()), d)
                           .bytes();
  image = Concat(image, tColumn);
  FormatTestStorage storage(image);
  ASSERT_TRUE(storage.load(StructureBytes()
                               .num(0)
                               .text("t[kids[^]]")
                               .num(1)
                               .loc(int(tColumn.size()), tAt)
                               .bytes()));
  storage.root().detachFromStorage(false);  // builds every stored subview
  c4_HandlerSeq& t = storage.view("t");
  ASSERT_EQ(t.rowCount(), n);
  EXPECT_EQ(t.cellSize(0, kKids.propId()), m);
  EXPECT_EQ(t.subviewAt(0, 0)->cellSize(m - 1, kKids.propId()), 1);
  // With every stored subview built, at most 1 + 100 + 130 = 231 tables may exist, rather than
  // some n * m.
  EXPECT_LE(countTables(t), 1 + n + m);
}

TEST(HandlerSeqLoadTest, SubviewColumnNestedInItselfStops) {
  // t[kids[^]]: t's one row has a kids column that is t's own column.
  const auto stream = StructureBytes().num(0).num(1).loc(4, 45).bytes();
  ASSERT_EQ(stream.size(), 4u);
  FormatTestStorage storage(example45With(stream));
  ASSERT_TRUE(storage.load(
      StructureBytes().num(0).text("t[kids[^]]").num(1).loc(4, 45).bytes()));
  c4_HandlerSeq& t = storage.view("t");
  ASSERT_EQ(t.rowCount(), 1);
  // The nested read of the same bytes stops, so row 0's subview is empty. The later detach, which
  // builds every stored subview, must still return.
  EXPECT_EQ(t.cellSize(0, kKids.propId()), 0);
  storage.root().detachFromStorage(false);  // builds every stored subview
}

TEST(HandlerSeqLoadTest, StoredNestingStopsAtTheDepthLimit) {
  // t[kids[^]] nested deeper than the limit, each level its own column.
  const int levels = c4_HandlerSeq::kMaxStoredDepth + 5;
  const int kLevelSize = 6;  // 0, 1 row, size 6, a 3-byte position
  std::vector<uint8_t> image = DatafileImage::example45();
  image.resize(1 << 16);  // levels start at 2^16 so positions take 3 bytes
  const int first = int(image.size());
  for (int level = 0; level < levels; ++level) {
    // Level k points at the block right after its own. Level 0, at `first`, points at first + 6.
    const int next = first + (level + 1) * kLevelSize;
    const auto bytes =
        level + 1 < levels
            ? StructureBytes().num(0).num(1).loc(kLevelSize, next).bytes()
            : StructureBytes().num(0).num(0).bytes();
    std::vector<uint8_t> padded = bytes;
    padded.resize(kLevelSize, 0x80);
    // Linking levels take six bytes before padding. The last level, with no rows, takes two.
    ASSERT_EQ(bytes.size(), level + 1 < levels ? 6u : 2u);
    image = Concat(image, padded);
  }
  FormatTestStorage storage(image);
  ASSERT_TRUE(storage.load(StructureBytes()
                               .num(0)
                               .text("t[kids[^]]")
                               .num(1)
                               .loc(kLevelSize, first)
                               .bytes()));
  c4_HandlerSeq* level = &storage.view("t");
  int depth = 1;
  // The walk goes down row 0 until a level does not have exactly one row. The test expects that
  // point at depth 1001, where the nesting limit cuts the stored levels off.
  while (level->rowCount() == 1) {
    level = level->subviewAt(0, 0);
    ++depth;
  }
  EXPECT_EQ(depth, c4_HandlerSeq::kMaxStoredDepth + 1);
  storage.root().detachFromStorage(false);
}

TEST(HandlerSeqLoadTest, LegacyStructureDefinesColumnsFromTheStream) {
  // v[a:I,s:S] with two rows: a's column at 45 holds 3 and 9 at 8 bits,
  // s's strings "hi" and "" at 47.
  const std::vector<uint8_t> columns = {3, 9, 'h', 'i', 0, 0};
  FormatTestStorage storage(example45With(columns));
  storage.setLayout("v[a:I,s:S]");
  // The legacy stream holds the row count 2, then one location per described column in field
  // order: a at 45 and s at 47.
  storage.home().setLegacyStream(
      StructureBytes().num(2).loc(2, 45).loc(4, 47).bytes());
  storage.root().loadOldStructure();
  c4_HandlerSeq& v = storage.view("v");
  ASSERT_EQ(v.rowCount(), 2);
  EXPECT_EQ(readInt(v, 0, kA), 3);
  EXPECT_EQ(readInt(v, 1, kA), 9);
  const c4_StringProp s("s");
  EXPECT_EQ(readText(v, 0, s), "hi");
  EXPECT_EQ(readText(v, 1, s), "");
  // The empty string in row 1 takes no bytes.
  EXPECT_EQ(v.cellSize(1, s.propId()), 0);
}

// A subview column reads one number per row, so a stream that runs dry
// within it cannot hold the rows the table claims: the table is damaged.
// Other columns cost no stream bytes per row, and the rows stay.
TEST(HandlerSeqLoadTest, LegacyStreamRunningDryInASubviewColumnIsDamage) {
  const struct {
    const char* layout;
    int rows;
  } cases[] = {{"v[a:I,kids[^]]", 0}, {"v[a:I,s:S]", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    FormatTestStorage storage(DatafileImage::example45());
    storage.setLayout(c.layout);
    storage.home().setLegacyStream(StructureBytes().num(3).bytes());
    storage.root().loadOldStructure();
    EXPECT_EQ(viewRows(storage, "v"), c.rows);
    EXPECT_TRUE(storage.home().legacyFailed());
  }
}

// --- Scale ---

TEST(HandlerSeqScaleTest, MillionRowsAppendAndReadInLinearTime) {
  const int kRows = 1000000;
  // A property of type letter D named d, matching the d:D field below.
  const c4_Prop kDbl('D', "d");
  TableRef table("a:I,b:S,d:D");
  // Source rows with an empty and a non-empty text.
  TableRef rows("a:I,b:S,d:D");
  rows->resize(2);
  rows->writeCell(1, kB, textValue("text"));
  for (int i = 0; i < kRows; ++i) {
    // Every third row, i = 0, 3, 6 and so on, copies source row 0 with empty b. The others copy
    // row 1, whose b is "text".
    const int source = i % 3 == 0 ? 0 : 1;
    rows->writeCell(source, kA, intValue(i));
    rows->writeCell(source, kDbl, doubleValue(i * 0.5));
    // Before each insert, a and d of the source row are rewritten, so row i of table ends up with
    // a = i and d = i * 0.5.
    table->insertRowsAt(table->rowCount(), c4_RowCursor(&*rows, source), 1);
  }
  ASSERT_EQ(table->rowCount(), kRows);
  int64_t sum = 0;
  int texts = 0;
  for (int i = 0; i < kRows; ++i) {
    sum += readInt(*table, i, kA);
    texts += table->cellSize(i, kB.propId()) > 0;
  }
  // The a values 0 through 999999 sum to 999999 * 1000000 / 2. The rows with empty b are the
  // (1000000 + 2) / 3 = 333334 with i % 3 == 0.
  EXPECT_EQ(sum, int64_t{kRows} * (kRows - 1) / 2);
  EXPECT_EQ(texts, kRows - (kRows + 2) / 3);
  // Row 999998 has i % 3 == 2, so it was copied from source row 1 and holds "text".
  EXPECT_EQ(readText(*table, kRows - 2, kB), "text");
  EXPECT_EQ(readDouble(*table, kRows - 1, kDbl), (kRows - 1) * 0.5);
}
