// The whole catalogue of operations that compute a view from views (and
// clone and copy), in one table over the same small views: for each, the
// columns and rows it gives, whether it follows a later change of its
// source, and what a cell write, an insert and a removal through it do.
// A second table gives the operations arguments that name nothing or lie
// outside the views, each of which must give a defined result and take
// changes without reaching outside a view.
//
// The tests of each operation go into depth; this table shows the
// catalogue uniformly, so that a missing or inconsistent entry stands
// out.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_catalogue_fixture.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"

namespace {

const CatalogueProps& p = catalogueProps();
const c4_StringProp label("label");
const c4_ViewProp kids("kids");
const c4_IntProp count("count");
const c4_IntProp slot("slot");

using Views = CatalogueViews;
using Make = std::function<c4_ViewHandle(Views&)>;

enum class Follows {
  kLive,         // shows a change of its source at once
  kSnapshot,     // keeps the rows it found when made
  kOwnChanges,   // organised once when made: follows changes through it
  kIndependent,  // a table of its own
};

// What the changes through a result do, each as a list of the views that
// change, "view: rows; view: rows", every other view keeping its rows.
// A view named "result" is the result itself, named where it does not
// show what the operation gives anew on the changed views. "" refuses or
// ignores the change: nothing changes anywhere, and a write or insert
// reports false. "-" is not tried.
struct Writes {
  const char* prop;    // the property whose cell the write sets
  const char* cell;    // row 0's cell of prop set to "z" (a text) or 7
  const char* insert;  // the row x/9 inserted at position 1
  const char* remove;  // one row removed at position 1
};

const Writes kRefused = {"name", "", "", ""};

struct Operation {
  const char* name;
  const char* source;  // the view of Views that the change is made to
  Make make;
  const char* layout;
  const char* rows;
  Follows follows;
  Writes writes;
  // Whether find() by name reaches every row of the result at its place
  // after each change (the organised views' lookups stay right).
  bool findsByName = false;
};

c4_ViewHandle ints(const std::vector<int>& values) {
  return viewOfInts(slot, values);
}

const std::vector<Operation>& catalogue() {
  static const auto* const table = new std::vector<Operation>{
      // Derived sequences: sorts and filters ignore changes.
      {"sorted", "source", [](Views& v) { return v.source.sorted(); }, "name,n",
       "A/1 a/1 b/2 b/2 C/3", Follows::kLive, kRefused},
      {"sortedOn", "source",
       [](Views& v) { return v.source.sortedOn(propertyList({p.n})); },
       "n,name", "1/A 1/a 2/b 2/b 3/C", Follows::kLive, kRefused},
      {"sortedOnDescending", "source",
       [](Views& v) {
         return v.source.sortedOnDescending(propertyList({p.name}),
                                            propertyList({p.name}));
       },
       "name,n", "C/3 b/2 b/2 A/1 a/1", Follows::kLive, kRefused},
      {"filterMatch", "source",
       [](Views& v) {
         return v.source.filterMatch(c4_RowValue::of(p.name, "a"));
       },
       "name,n", "A/1 a/1", Follows::kLive, kRefused},
      {"filterRange", "source",
       [](Views& v) {
         return v.source.filterRange(c4_RowValue::of(p.name, "A"),
                                     c4_RowValue::of(p.name, "b"));
       },
       "name,n", "b/2 A/1 a/1 b/2", Follows::kLive, kRefused},
      // Projections pass everything on; an inserted row brings the values
      // of every property it has.
      {"project",
       "source",
       [](Views& v) { return v.source.project(propertyList({p.name})); },
       "name",
       "b A a C b",
       Follows::kLive,
       {"name", "source: z/2 A/1 a/1 C/3 b/2",
        "source: b/2 x/9 A/1 a/1 C/3 b/2", "source: b/2 a/1 C/3 b/2"}},
      {"projectExcept",
       "source",
       [](Views& v) { return v.source.projectExcept(propertyList({p.name})); },
       "n",
       "2 1 1 3 2",
       Follows::kLive,
       {"n", "source: b/7 A/1 a/1 C/3 b/2", "source: b/2 x/9 A/1 a/1 C/3 b/2",
        "source: b/2 a/1 C/3 b/2"}},
      // Custom viewers.
      {"slice 1,4,1",
       "source",
       [](Views& v) { return v.source.slice(1, 4, 1); },
       "name,n",
       "A/1 a/1 C/3",
       Follows::kLive,
       {"name", "source: b/2 z/1 a/1 C/3 b/2",
        "source: b/2 A/1 x/9 a/1 C/3 b/2; result: A/1 x/9 a/1 C/3",
        "source: b/2 A/1 C/3 b/2; result: A/1 C/3"}},
      {"slice 1,4,1 over readOnly", "source",
       [](Views& v) { return v.source.readOnly().slice(1, 4, 1); }, "name,n",
       "A/1 a/1 C/3", Follows::kLive, kRefused},
      {"slice 1,-1,2",
       "source",
       [](Views& v) { return v.source.slice(1, -1, 2); },
       "name,n",
       "A/1 C/3",
       Follows::kLive,
       {"name", "source: b/2 z/1 a/1 C/3 b/2", "", ""}},
      {"slice 0,-1,-2",
       "source",
       [](Views& v) { return v.source.slice(0, -1, -2); },
       "name,n",
       "b/2 a/1 b/2",
       Follows::kLive,
       {"name", "source: b/2 A/1 a/1 C/3 z/2", "", ""}},
      {"product", "source", [](Views& v) { return v.source.product(v.other); },
       "name,n,w",
       "b/2/10 b/2/30 b/2/40 A/1/10 A/1/30 A/1/40 a/1/10 a/1/30 a/1/40 "
       "C/3/10 C/3/30 C/3/40 b/2/10 b/2/30 b/2/40",
       Follows::kLive, kRefused},
      // Map entry 6 names no row until the source grows.
      {"remapWith",
       "source",
       [](Views& v) {
         return v.source.remapWith(ints({3, 0, 6}));
       },
       "name,n",
       "C/3 b/2 /0",
       Follows::kLive,
       {"name", "source: b/2 A/1 a/1 z/3 b/2", "", ""}},
      {"pair",
       "source",
       [](Views& v) { return v.source.pair(v.other); },
       "name,n,w",
       "b/2/10 A/1/30 a/1/40 C/3/0 b/2/0",
       Follows::kLive,
       {"w", "other: a/7 c/30 d/40",
        "source: b/2 x/9 A/1 a/1 C/3 b/2; other: a/10 x/0 c/30 d/40",
        "source: b/2 a/1 C/3 b/2; other: a/10 d/40"}},
      // A change one of the two views refuses changes neither.
      {"pair with readOnly",
       "source",
       [](Views& v) { return v.source.pair(v.other.readOnly()); },
       "name,n,w",
       "b/2/10 A/1/30 a/1/40 C/3/0 b/2/0",
       Follows::kLive,
       {"w", "", "", ""}},
      {"concat",
       "source",
       [](Views& v) { return v.source.concat(v.other); },
       "name,n",
       "b/2 A/1 a/1 C/3 b/2 a/0 c/0 d/0",
       Follows::kLive,
       {"name", "source: z/2 A/1 a/1 C/3 b/2", "", ""}},
      {"rename",
       "source",
       [](Views& v) { return v.source.rename(p.name, label); },
       "label,n",
       "b/2 A/1 a/1 C/3 b/2",
       Follows::kLive,
       {"label", "source: z/2 A/1 a/1 C/3 b/2", "", ""}},
      // Snapshots refuse every change.
      {"groupBy", "source",
       [](Views& v) { return v.source.groupBy(propertyList({p.name}), kids); },
       "name,kids", "A/(1 1) b/(2 2) C/(3)", Follows::kSnapshot, kRefused},
      {"countBy", "source",
       [](Views& v) { return v.source.countBy(propertyList({p.n}), count); },
       "n,count", "1/2 2/2 3/1", Follows::kSnapshot, kRefused},
      {"unique", "source", [](Views& v) { return v.source.unique(); }, "name,n",
       "A/1 b/2 C/3", Follows::kSnapshot, kRefused},
      {"unionWith", "source",
       [](Views& v) { return v.source.unionWith(v.more); }, "name,n",
       "A/1 b/2 C/3 d/4", Follows::kSnapshot, kRefused},
      // The set operations count rows: A/1 occurs twice in the source
      // alone, b/2 three times with more's B/2.
      {"intersect", "source",
       [](Views& v) { return v.source.intersect(v.more); }, "name,n", "A/1",
       Follows::kSnapshot, kRefused},
      {"different", "source",
       [](Views& v) { return v.source.different(v.more); }, "name,n", "C/3 d/4",
       Follows::kSnapshot, kRefused},
      {"minus", "source", [](Views& v) { return v.source.minus(v.more); },
       "name,n", "A/1 b/2 C/3", Follows::kSnapshot, kRefused},
      {"joinProp", "source",
       [](Views& v) {
         return v.source.groupBy(propertyList({p.name}), kids).joinProp(kids);
       },
       "name,n", "A/1 A/1 b/2 b/2 C/3", Follows::kSnapshot, kRefused},
      {"join", "source",
       [](Views& v) { return v.source.join(propertyList({p.name}), v.other); },
       "name,n,w", "A/1/10 a/1/10 C/3/30", Follows::kSnapshot, kRefused},
      {"join outer", "source",
       [](Views& v) {
         return v.source.join(propertyList({p.name}), v.other, true);
       },
       "name,n,w", "A/1/10 a/1/10 b/2/0 b/2/0 C/3/30", Follows::kSnapshot,
       kRefused},
      {"readOnly", "source", [](Views& v) { return v.source.readOnly(); },
       "name,n", "b/2 A/1 a/1 C/3 b/2", Follows::kLive, kRefused},
      // Organised views take every change and keep their organisation.
      {"hashed",
       "keyed",
       [](Views& v) { return v.keyed.hashed(c4_ViewHandle()); },
       "name,n",
       "A/1 b/2 C/3",
       Follows::kLive,
       {"name", "keyed: z/1 b/2 C/3", "keyed: A/1 x/9 b/2 C/3",
        "keyed: A/1 C/3"},
       true},
      {"ordered",
       "keyed",
       [](Views& v) { return v.keyed.ordered(1); },
       "name,n",
       "A/1 b/2 C/3",
       Follows::kLive,
       {"name", "keyed: b/2 C/3 z/1", "keyed: A/1 b/2 C/3 x/9",
        "keyed: A/1 C/3"},
       true},
      {"indexed",
       "keyed",
       [](Views& v) {
         return v.keyed.indexed(v.index, propertyList({p.name}));
       },
       "name,n",
       "A/1 b/2 C/3",
       Follows::kLive,
       {"name", "keyed: z/1 b/2 C/3; index: 1 2 0",
        "keyed: A/1 b/2 C/3 x/9; index: 0 1 2 3", "keyed: A/1 C/3; index: 0 1"},
       true},
      {"blocked",
       "blocks",
       [](Views& v) { return v.blocks.blocked(); },
       "name,n",
       "A/1 b/2 C/3",
       Follows::kOwnChanges,
       {"name", "blocks: (z/1 b/2 C/3) ()", "blocks: (A/1 x/9 b/2 C/3) ()",
        "blocks: (A/1 C/3) ()"},
       true},
      // Over a view that refuses changes they refuse them too, and their
      // lookups stay right.
      {"hashed over readOnly", "keyed",
       [](Views& v) { return v.keyed.readOnly().hashed(c4_ViewHandle()); },
       "name,n", "A/1 b/2 C/3", Follows::kLive, kRefused, true},
      {"ordered over readOnly", "keyed",
       [](Views& v) { return v.keyed.readOnly().ordered(1); }, "name,n",
       "A/1 b/2 C/3", Follows::kLive, kRefused, true},
      {"indexed over readOnly", "keyed",
       [](Views& v) {
         return v.keyed.readOnly().indexed(v.index, propertyList({p.name}));
       },
       "name,n", "A/1 b/2 C/3", Follows::kLive, kRefused, true},
      // Plain companions.
      {"clone",
       "source",
       [](Views& v) { return v.source.clone(); },
       "name,n",
       "",
       Follows::kIndependent,
       {"name", "-", "-", "-"}},
      {"copy",
       "source",
       [](Views& v) { return v.source.copy(); },
       "name,n",
       "b/2 A/1 a/1 C/3 b/2",
       Follows::kIndependent,
       {"name", "result: z/2 A/1 a/1 C/3 b/2",
        "result: b/2 x/9 A/1 a/1 C/3 b/2", "result: b/2 a/1 C/3 b/2"}},
  };
  return *table;
}

// --- Checking ---

// Every view of the fixture as "columns: rows".
std::map<std::string, std::string> stateOf(Views& views) {
  std::map<std::string, std::string> state;
  for (const std::string& name : Views::names()) {
    const c4_ViewHandle& view = *views.byName(name);
    state[name] = propNamesOf(view) + ": " + rowsText(view);
  }
  return state;
}

// "view: rows; view: rows" as a map from view to rows.
std::map<std::string, std::string> parseEffect(const std::string& effect) {
  std::map<std::string, std::string> changed;
  std::istringstream parts(effect);
  std::string part;
  while (std::getline(parts, part, ';')) {
    const size_t colon = part.find(':');
    const size_t first = part.find_first_not_of(' ');
    size_t rows = part.find_first_not_of(' ', colon + 1);
    if (rows == std::string::npos) rows = part.size();
    changed[part.substr(first, colon - first)] = part.substr(rows);
  }
  return changed;
}

enum class Change { kCell, kInsert, kRemove };

// Makes the change through the result; what it reported (a removal
// reports nothing: true).
bool changeThrough(c4_ViewHandle& result, Change change, const char* prop) {
  switch (change) {
    case Change::kCell: {
      const int column = result.findProperty(prop);
      if (column < 0) return false;
      const c4_Prop& written = result.nthProperty(column);
      c4_CellRef cell = result.cell(0, written);
      return written.typeCode() == 'S' ? cell.setText("z") : cell.setInt(7);
    }
    case Change::kInsert: {
      c4_RowValue row;
      row.cell(p.name).setText("x");
      row.cell(p.n).setInt(9);
      return result.insertAt(1, row);
    }
    case Change::kRemove:
      result.removeAt(1, 1);
      return true;
  }
  return false;
}

// Each row of the result is found by its name at its own place.
void expectFoundByName(const c4_ViewHandle& result) {
  for (int r = 0; r < result.rowCount(); ++r) {
    const char* name = result.cell(r, p.name).asText();
    EXPECT_EQ(result.find(c4_RowValue::of(p.name, name)), r) << name;
  }
}

void checkChange(const Operation& op, Change change, const char* effect) {
  if (std::string(effect) == "-") return;
  Views views;
  c4_ViewHandle result = op.make(views);
  const std::map<std::string, std::string> before = stateOf(views);
  const std::string resultBefore = rowsText(result);
  const bool reported = changeThrough(result, change, op.writes.prop);
  const std::map<std::string, std::string> changed = parseEffect(effect);
  if (change != Change::kRemove) {
    EXPECT_EQ(reported, !changed.empty());
  }
  const std::map<std::string, std::string> after = stateOf(views);
  for (const std::string& name : Views::names()) {
    SCOPED_TRACE(name);
    const auto it = changed.find(name);
    if (it == changed.end()) {
      EXPECT_EQ(after.at(name), before.at(name));
    } else {
      EXPECT_EQ(after.at(name),
                propNamesOf(*views.byName(name)) + ": " + it->second);
      EXPECT_EQ(propNamesOf(*views.byName(name)),
                before.at(name).substr(0, before.at(name).find(':')));
    }
  }
  const auto own = changed.find("result");
  if (own != changed.end()) {
    EXPECT_EQ(rowsText(result), own->second);
  } else if (changed.empty()) {
    EXPECT_EQ(rowsText(result), resultBefore);
  } else {
    EXPECT_EQ(rowsText(result), rowsText(op.make(views)));
  }
  EXPECT_EQ(propNamesOf(result), op.layout);
  if (op.findsByName) expectFoundByName(result);
}

// The source gains, after its first row, a row equal to one it has and
// two new ones.
void changeSource(c4_ViewHandle& source) {
  source.insertViewAt(1, catalogueTable("a/1 e/5 f/6"));
}

void checkFollowing(const Operation& op) {
  Views views;
  const c4_ViewHandle result = op.make(views);
  const std::string old = rowsText(result);
  const int oldRows = result.rowCount();
  if (op.follows == Follows::kOwnChanges) return;
  changeSource(*views.byName(op.source));
  const c4_ViewHandle anew = op.make(views);
  switch (op.follows) {
    case Follows::kLive:
      EXPECT_EQ(rowsText(result), rowsText(anew));
      EXPECT_NE(rowsText(anew), old) << "the change does not show";
      break;
    case Follows::kSnapshot:
      EXPECT_EQ(result.rowCount(), oldRows);
      EXPECT_NE(anew.rowCount(), oldRows) << "the change does not show";
      break;
    case Follows::kIndependent:
      EXPECT_EQ(rowsText(result), old);
      break;
    case Follows::kOwnChanges:
      break;
  }
}

TEST(ViewCatalogue, EachOperationsLayoutRowsFollowingAndChanges) {
  for (const Operation& op : catalogue()) {
    SCOPED_TRACE(op.name);
    Views views;
    const c4_ViewHandle result = op.make(views);
    EXPECT_EQ(propNamesOf(result), op.layout);
    EXPECT_EQ(rowsText(result), op.rows);
    if (op.findsByName) expectFoundByName(result);
    checkFollowing(op);
    {
      SCOPED_TRACE("cell");
      checkChange(op, Change::kCell, op.writes.cell);
    }
    {
      SCOPED_TRACE("insert");
      checkChange(op, Change::kInsert, op.writes.insert);
    }
    {
      SCOPED_TRACE("remove");
      checkChange(op, Change::kRemove, op.writes.remove);
    }
  }
}

// --- Arguments that name nothing ---

struct Degenerate {
  const char* what;
  Make make;
  const char* layout;
  const char* rows;
};

// A map of one row per value with a first property of another type.
c4_ViewHandle textMap(const char* text) { return viewOfTexts(label, {text}); }

const std::vector<Degenerate>& degenerateArguments() {
  static const auto* const table = new std::vector<Degenerate>{
      {"sortedOn a key the view lacks",
       [](Views& v) {
         return v.source.sortedOn(propertyList({p.w, p.n}));
       },
       "n,name", "1/A 1/a 2/b 2/b 3/C"},
      {"sortedOn no keys",
       [](Views& v) { return v.source.sortedOn(propertyList({})); }, "name,n",
       "A/1 a/1 b/2 b/2 C/3"},
      {"sortedOnDescending on a property the view lacks",
       [](Views& v) {
         return v.source.sortedOnDescending(propertyList({p.n}),
                                            propertyList({p.w}));
       },
       "n,name", "1/A 1/a 2/b 2/b 3/C"},
      {"filterMatch without criteria",
       [](Views& v) { return v.source.filterMatch(c4_RowValue()); }, "name,n",
       "b/2 A/1 a/1 C/3 b/2"},
      {"filterMatch the default of a property the view lacks",
       [](Views& v) { return v.source.filterMatch(c4_RowValue::of(p.w, 0)); },
       "name,n", "b/2 A/1 a/1 C/3 b/2"},
      {"filterMatch another value of a property the view lacks",
       [](Views& v) { return v.source.filterMatch(c4_RowValue::of(p.w, 1)); },
       "name,n", ""},
      {"filterMatch a text for a number",
       [](Views& v) {
         return v.source.filterMatch(c4_RowValue::of(c4_StringProp("n"), "2"));
       },
       "name,n", ""},
      {"filterRange low above high",
       [](Views& v) {
         return v.source.filterRange(c4_RowValue::of(p.n, 3),
                                     c4_RowValue::of(p.n, 1));
       },
       "name,n", ""},
      {"project properties the view lacks",
       [](Views& v) { return v.source.project(propertyList({p.w})); }, "",
       "- - - - -"},
      {"project no properties",
       [](Views& v) { return v.source.project(propertyList({})); }, "",
       "- - - - -"},
      {"projectExcept properties the view lacks",
       [](Views& v) { return v.source.projectExcept(propertyList({p.w})); },
       "name,n", "b/2 A/1 a/1 C/3 b/2"},
      {"slice step 0", [](Views& v) { return v.source.slice(0, -1, 0); },
       "name,n", ""},
      {"slice limit past the rows",
       [](Views& v) { return v.source.slice(3, 99, 1); }, "name,n", "C/3 b/2"},
      {"slice first past the rows",
       [](Views& v) { return v.source.slice(7, -1, 1); }, "name,n", ""},
      {"slice first past the limit",
       [](Views& v) { return v.source.slice(3, 1, -1); }, "name,n", ""},
      {"slice negative first",
       [](Views& v) { return v.source.slice(-2, 2, 1); }, "name,n", "b/2 A/1"},
      {"slice step INT_MIN",
       [](Views& v) { return v.source.slice(0, -1, INT_MIN); }, "name,n",
       "b/2"},
      {"product with a view without columns",
       [](Views& v) { return v.source.product(c4_ViewHandle()); }, "name,n",
       ""},
      {"product with a view without rows",
       [](Views& v) { return v.source.product(v.other.clone()); }, "name,n,w",
       ""},
      {"remapWith entries outside the view",
       [](Views& v) {
         return v.source.remapWith(ints({-1, 99, 2}));
       },
       "name,n", "/0 /0 a/1"},
      {"remapWith a map without properties",
       [](Views& v) {
         c4_ViewHandle map;
         map.setRowCount(2);
         return v.source.remapWith(map);
       },
       "name,n", "/0 /0"},
      // "\1" holds bytes that would read as row number 1.
      {"remapWith a map of texts",
       [](Views& v) { return v.source.remapWith(textMap("\1")); }, "name,n",
       "/0"},
      {"pair with a view without columns",
       [](Views& v) { return v.source.pair(c4_ViewHandle()); }, "name,n",
       "b/2 A/1 a/1 C/3 b/2"},
      {"concat with a view without columns",
       [](Views& v) { return v.source.concat(c4_ViewHandle()); }, "name,n",
       "b/2 A/1 a/1 C/3 b/2"},
      {"concat with a view lacking every property",
       [](Views& v) {
         return v.source.concat(v.other.project(propertyList({p.w})));
       },
       "name,n", "b/2 A/1 a/1 C/3 b/2 /0 /0 /0"},
      {"rename a property the view lacks",
       [](Views& v) { return v.source.rename(p.w, label); }, "name,n",
       "b/2 A/1 a/1 C/3 b/2"},
      {"rename onto a property the view has",
       [](Views& v) { return v.source.rename(p.n, p.name); }, "name",
       "b A a C b"},
      {"groupBy keys the view lacks",
       [](Views& v) { return v.source.countBy(propertyList({p.w}), count); },
       "w,count", "0/5"},
      {"groupBy no keys",
       [](Views& v) { return v.source.countBy(propertyList({}), count); },
       "count", "5"},
      {"groupBy into a text",
       [](Views& v) { return v.source.groupBy(propertyList({p.n}), label); },
       "n,label", "1/ 2/ 3/"},
      {"countBy a view without rows",
       [](Views& v) {
         return v.source.clone().countBy(propertyList({p.name}), count);
       },
       "name,count", ""},
      {"unique of a view without rows",
       [](Views& v) { return v.source.clone().unique(); }, "name,n", ""},
      {"unionWith a view without columns",
       [](Views& v) { return v.source.unionWith(c4_ViewHandle()); }, "name,n",
       "A/1 b/2 C/3"},
      {"intersect with a view without columns",
       [](Views& v) { return v.source.intersect(c4_ViewHandle()); }, "name,n",
       "A/1 b/2"},
      {"minus a view without columns",
       [](Views& v) { return v.source.minus(c4_ViewHandle()); }, "name,n",
       "A/1 b/2 C/3"},
      {"joinProp a property holding no subviews",
       [](Views& v) { return v.source.joinProp(p.name); }, "n", ""},
      {"joinProp outer a property holding no subviews",
       [](Views& v) { return v.source.joinProp(p.name, true); }, "n",
       "2 1 1 3 2"},
      {"joinProp a property the view lacks",
       [](Views& v) { return v.source.joinProp(kids); }, "name,n", ""},
      {"join on keys the view lacks",
       [](Views& v) { return v.source.join(propertyList({p.w}), v.more); },
       "name,n", "A/1 A/1 a/1 a/1 b/2 b/2 b/2 b/2 C/3 C/3"},
      {"join with a view without columns",
       [](Views& v) {
         return v.source.join(propertyList({p.name}), c4_ViewHandle(), true);
       },
       "name,n", "A/1 a/1 b/2 b/2 C/3"},
      {"join on keys of another type",
       [](Views& v) {
         return v.source.join(propertyList({p.n}),
                              catalogueTable("x/1", c4_Prop('L', "n")));
       },
       "name,n", "A/1 a/1"},
      {"hashed on no keys",
       [](Views& v) { return v.keyed.hashed(c4_ViewHandle(), 0); }, "name,n",
       "A/1 b/2 C/3"},
      {"hashed on more keys than properties",
       [](Views& v) { return v.keyed.hashed(c4_ViewHandle(), 9); }, "name,n",
       "A/1 b/2 C/3"},
      {"hashed without properties",
       [](Views&) { return c4_ViewHandle().hashed(c4_ViewHandle()); }, "", ""},
      {"ordered on no keys", [](Views& v) { return v.keyed.ordered(0); },
       "name,n", "A/1 b/2 C/3"},
      {"ordered on more keys than properties",
       [](Views& v) { return v.keyed.ordered(9); }, "name,n", "A/1 b/2 C/3"},
      {"indexed on no keys",
       [](Views& v) {
         return v.keyed.indexed(c4_ViewHandle(), propertyList({}), true);
       },
       "name,n", "A/1 b/2 C/3"},
      {"indexed on keys the view lacks",
       [](Views& v) {
         return v.keyed.indexed(c4_ViewHandle(), propertyList({p.w}));
       },
       "name,n", "A/1 b/2 C/3"},
      {"indexed with a map of texts",
       [](Views& v) {
         return v.keyed.indexed(textMap("\2"), propertyList({p.name}));
       },
       "name,n", "A/1 b/2 C/3"},
      {"blocked a view without blocks",
       [](Views& v) { return v.source.blocked(); }, "", ""},
      {"blocked a view of blocks without rows",
       [](Views&) { return propertyList({p.blocks}).blocked(); }, "", ""},
  };
  return *table;
}

// Writes the first cell and the first row, grows the view by a row,
// inserts a row at the start, moves and removes rows, and reads every
// view afterwards: whatever a change does, nothing may reach outside a
// view.
void changeEverywhere(Views& views, c4_ViewHandle& result) {
  c4_RowValue row;
  row.cell(p.name).setText("x");
  row.cell(p.n).setInt(9);
  if (result.rowCount() > 0) {
    if (result.propertyCount() > 0) {
      changeThrough(result, Change::kCell,
                    result.nthProperty(0).propName().text());
    }
    result.setAtGrow(0, row);
  }
  result.setAtGrow(result.rowCount(), row);
  result.insertAt(0, row);
  if (result.rowCount() > 1) result.moveRow(result.rowCount() - 1, 0);
  if (result.rowCount() > 0) result.removeAt(0, 1);
  rowsText(result);
  stateOf(views);
}

TEST(ViewCatalogue, ChangesOfEveryKindReachNothingOutsideAView) {
  for (const Operation& op : catalogue()) {
    SCOPED_TRACE(op.name);
    Views views;
    c4_ViewHandle result = op.make(views);
    changeEverywhere(views, result);
    EXPECT_EQ(propNamesOf(result), op.layout);
  }
}

// Beyond the table: a copy holds copies of the source's subviews too.
TEST(ViewCatalogue, ACopyCopiesSubviews) {
  Views views;
  const c4_ViewHandle copy = views.blocks.copy();
  c4_ViewHandle block = views.blocks.cell(0, p.blocks).asView();
  block.cell(0, p.name).setText("z");
  block.removeAt(1, 1);
  EXPECT_EQ(rowsText(views.blocks), "(z/1 C/3) ()");
  EXPECT_EQ(rowsText(copy), "(A/1 b/2 C/3) ()");
}

TEST(ViewCatalogue, ArgumentsThatNameNothingGiveDefinedResults) {
  for (const Degenerate& op : degenerateArguments()) {
    SCOPED_TRACE(op.what);
    Views views;
    c4_ViewHandle result = op.make(views);
    EXPECT_EQ(propNamesOf(result), op.layout);
    EXPECT_EQ(rowsText(result), op.rows);
    changeEverywhere(views, result);
  }
}

}  // namespace
