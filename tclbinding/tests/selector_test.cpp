// DvSelector over views organised for lookups: the equality criteria form
// a key row that narrows the scan, and the rows found are those a scan of
// the plain view finds.

#include "tclbinding/selector.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <memory>
#include <set>
#include <string>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/sequence.h"
#include "core/view_handle.h"
#include "tclbinding/cmd_base.h"
#include "views/custom_seq.h"
#include "views/custom_viewer.h"

namespace {

// The key property: ids are unique and ascending, so the row holding id n is row n - 1.
const c4_IntProp kId("id");
const c4_StringProp kName("name");
const c4_IntProp kGroup("grp");

// ids 1 to 20 ascending (unique), name "n<id>", grp id modulo 3.
c4_ViewHandle KeyedRows() {
  c4_ViewHandle view;
  for (int id = 1; id <= 20; ++id) {
    c4_RowValue row;
    row.cell(kId).setInt(id);
    row.cell(kName).setText(("n" + std::to_string(id)).c_str());
    // With grp = id % 3, id 7 has grp 1 and ids 3, 6, ..., 18 have grp 0.
    row.cell(kGroup).setInt(id % 3);
    view.append(row);
  }
  return view;
}

// A view with one property and no rows, passed where a list of key properties is expected.
c4_ViewHandle PropertyList(const c4_Prop& prop) {
  c4_ViewHandle list;
  list.addProperty(prop);
  return list;
}

// Shows a view unchanged, narrows lookups by id to the row holding it, and
// records which rows had a cell read.
class CountingViewer : public c4_CustomViewer {
 public:
  // rowsRead is not owned: the set must outlive every view made on this viewer.
  CountingViewer(const c4_ViewHandle& base, std::set<int>* rowsRead)
      : base_(base), rowsRead_(rowsRead) {}

  c4_ViewHandle structure() override { return base_.clone(); }
  int rowCount() override { return base_.rowCount(); }
  // Returns -1 when the key row has no id column, as for "grp 1" below, whose rows are then read
  // one by one. Otherwise the first row and count are the key's position: id 7 gives row 6 with
  // count 1, and id 99 gives row 0 with count 0, so no row is read.
  int findKey(const c4_RowCursor& key, int& count) override {
    if (key.sequence->findColumn(kId.propId()) < 0) return -1;
    const int id = c4_CellRef(key, kId).asInt();
    const int row = base_.find(c4_RowValue::of(kId, id));
    count = row < 0 ? 0 : 1;
    return row < 0 ? 0 : row;
  }
  // Each cell read is recorded before it is passed on, so the set shows every row the selector
  // touched.
  bool readItem(int row, int column, c4_ByteBuf& bytes) override {
    rowsRead_->insert(row);
    return base_.readCellAt(row, column, bytes);
  }

 private:
  c4_ViewHandle base_;
  std::set<int>* rowsRead_;
};

class SelectorTest : public ::testing::Test {
 protected:
  // Tcl_FindExecutable initialises the Tcl library once, before any interpreter of the suite is
  // created.
  static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
  // Each test gets a fresh interpreter, so error results of one test cannot reach another.
  void SetUp() override { interp_ = Tcl_CreateInterp(); }
  void TearDown() override { Tcl_DeleteInterp(interp_); }

  // The row numbers dv::select would give for the criteria words (a Tcl
  // list), or "error: " and the message.
  std::string select(const c4_ViewHandle& view, const char* criteria,
                     c4_ViewHandle* outView = nullptr) {
    // The host has no workspace; parseCriteria only needs it for argument conversion.
    DvCmdBase host(interp_, nullptr);
    // The reference keeps the criteria object, and with it the element array objv points into,
    // alive until the decrement below.
    Tcl_Obj* words = Tcl_NewStringObj(criteria, -1);
    Tcl_IncrRefCount(words);
    int objc = 0;
    Tcl_Obj** objv = nullptr;
    // A null interpreter leaves no message; every criteria string here is a well-formed list.
    Tcl_ListObjGetElements(nullptr, words, &objc, &objv);
    DvSelector selector(interp_, view);
    Tcl_Obj* rows = Tcl_NewObj();
    Tcl_IncrRefCount(rows);
    // doSelect runs only after the criteria parsed, so a parse error is the one reported.
    int code = selector.parseCriteria(host, objc, objv);
    if (code == TCL_OK) code = selector.doSelect(rows, outView);
    std::string result =
        code == TCL_OK ? Tcl_GetString(rows)
                       : "error: " + std::string(Tcl_GetStringResult(interp_));
    Tcl_DecrRefCount(rows);
    Tcl_DecrRefCount(words);
    return result;
  }

  Tcl_Interp* interp_ = nullptr;
};

// Each criteria string is first run on the plain view, and its result, an error message included,
// is what every organised view must give.
const char* const kCriteria[] = {
    "id 7",           "id 7 grp 1",      "id 7 grp 2",
    "-exact id 7",    "id 99",           "id 7 -count 0",
    "-first 10 id 7", "-first 6 id 7",   "id 7 -glob name n*",
    "-min id 18",     "name n3",         "name N3",
    "grp 2 -count 3", "-rsort id grp 1", "id 0x7",
    "id 7 -sort name"};

TEST_F(SelectorTest, OrganisedViewsFindWhatAScanFinds) {
  const c4_ViewHandle plain = KeyedRows();
  // Three organisations of the same rows: hashed and ordered on the first property (id), and
  // indexed on id as a unique key.
  const struct {
    const char* name;
    c4_ViewHandle view;
  } organised[] = {
      {"hashed", plain.hashed(c4_ViewHandle(), 1)},
      {"ordered", plain.ordered(1)},
      {"indexed", plain.indexed(c4_ViewHandle(), PropertyList(kId), true)},
  };
  for (const char* criteria : kCriteria) {
    const std::string expected = select(plain, criteria);
    for (const auto& view : organised)
      EXPECT_EQ(select(view.view, criteria), expected)
          << view.name << ": " << criteria;
  }
  // id 7 sits in row 6 and 7 % 3 is 1, so the row matches both criteria.
  EXPECT_EQ(select(plain, "id 7 grp 1"), "6");
  // grp 1 holds ids 1, 4, ..., 19, rows 0, 3, ..., 18; -rsort on id lists them from the highest id
  // down.
  EXPECT_EQ(select(plain, "-rsort id grp 1"), "18 15 12 9 6 3 0");
}

TEST_F(SelectorTest, AKeyRowLimitsTheRowsRead) {
  std::set<int> rowsRead;
  const c4_ViewHandle view = c4_CustomSeq::viewOf(
      std::make_unique<CountingViewer>(KeyedRows(), &rowsRead));
  // "-first 7" starts after row 6, so nothing is read. "-min id 19" has no equality key, so all 20
  // rows are read to find ids 19 and 20. "-count 2 grp 1" stops after its second match, row 3.
  const struct {
    const char* criteria;
    const char* rows;
    std::set<int> read;
  } cases[] = {
      {"id 7 name n7", "6", {6}},
      {"-exact id 7", "6", {6}},
      {"id 99", "", {}},
      {"-first 7 id 7", "", {}},
      {"-count 2 -min id 19",
       "18 19",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"-count 2 grp 1", "0 3", {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    // Reads are counted per case.
    rowsRead.clear();
    EXPECT_EQ(select(view, c.criteria), c.rows) << c.criteria;
    EXPECT_EQ(rowsRead, c.read) << c.criteria;
  }
}

TEST_F(SelectorTest, OutputViewIsTheIndexOrTheSortedRows) {
  const c4_ViewHandle plain = KeyedRows();
  c4_ViewHandle out;
  // grp 0 holds ids 3, 6, ..., 18, rows 2, 5, ..., 17.
  EXPECT_EQ(select(plain, "grp 0", &out), "2 5 8 11 14 17");
  ASSERT_EQ(out.propertyCount(), 1);
  EXPECT_STREQ(out.nthProperty(0).propName().text(), "index");
  ASSERT_EQ(out.rowCount(), 6);
  EXPECT_EQ(out.cell(5, kId).asInt(), 0);  // no id: the index view
  EXPECT_EQ(out.cell(5, c4_IntProp("index")).asInt(), 17);

  // Sorted output holds the rows themselves: out row 0 is id 18 (row 17) and out row 5 is id 3
  // (row 2).
  EXPECT_EQ(select(plain, "grp 0 -rsort id", &out), "17 14 11 8 5 2");
  ASSERT_EQ(out.rowCount(), 6);
  EXPECT_EQ(out.cell(0, kId).asInt(), 18);
  EXPECT_EQ(out.cell(5, kId).asInt(), 3);

  // Sorting applies only when a row matched.
  EXPECT_EQ(select(plain, "grp 5 -sort id", &out), "");
  // With no match the output is the empty index view.
  EXPECT_EQ(out.propertyCount(), 1);
  EXPECT_EQ(out.rowCount(), 0);
}

TEST_F(SelectorTest, RowsAreAppendedToTheResultList) {
  const c4_ViewHandle plain = KeyedRows();
  Tcl_Obj* id = Tcl_NewStringObj("id", -1);
  Tcl_Obj* rows = Tcl_NewStringObj("x y", -1);
  Tcl_Obj* notAList = Tcl_NewStringObj("{", -1);
  for (Tcl_Obj* obj : {id, rows, notAList}) Tcl_IncrRefCount(obj);

  DvSelector selector(interp_, plain);
  // The condition is added directly, without parsing: ids of at least 19 are rows 18 and 19,
  // appended after the existing words.
  selector.addCondition(DvSelector::kMin, id, Tcl_NewIntObj(19));
  ASSERT_EQ(selector.doSelect(rows, nullptr), TCL_OK);
  EXPECT_STREQ(Tcl_GetString(rows), "x y 18 19");

  DvSelector broken(interp_, plain);
  // A selector with no conditions still fails when the result object cannot be read as a list, and
  // the message is left in the interpreter.
  EXPECT_EQ(broken.doSelect(notAList, nullptr), TCL_ERROR);
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "unmatched open brace in list");

  for (Tcl_Obj* obj : {id, rows, notAList}) Tcl_DecrRefCount(obj);
}

}  // namespace
