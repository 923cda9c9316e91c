// Sorted, filtered and projected views: their rows and columns, how they
// follow changes of the source, what writes through them do, and their
// hold on the source.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "core/cell_ref.h"
#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"

namespace {

// kScore is a double column built from a type code. kAbsent is never written to the sample and
// stands for a property a view lacks.
const c4_IntProp kNum("num");
const c4_StringProp kName("name");
const c4_Prop kScore('D', "score");
const c4_IntProp kAbsent("absent");

// Rows (num, name, score) in the given order.
struct Person {
  int num;
  const char* name;
  double score;
};

// The view's columns are num, name, score in that order, which the projection and sort-key tests
// rely on.
c4_ViewHandle people(const std::vector<Person>& rows) {
  c4_ViewHandle view;
  for (const Person& p : rows) {
    c4_RowValue row;
    row.cell(kNum).setInt(p.num);
    row.cell(kName).setText(p.name);
    row.cell(kScore).setDouble(p.score);
    view.append(row);
  }
  return view;
}

// Each row as "num/name/score", from the view's cells.
std::vector<std::string> rowsOf(const c4_ViewHandle& view) {
  std::vector<std::string> rows;
  for (int r = 0; r < view.rowCount(); ++r) {
    char score[32];
    std::snprintf(score, sizeof score, "%g", view.cell(r, kScore).asDouble());
    rows.push_back(std::to_string(view.cell(r, kNum).asInt()) + "/" +
                   view.cell(r, kName).asText() + "/" + score);
  }
  return rows;
}

std::vector<std::string> namesOf(const c4_ViewHandle& view) {
  return textsOf(view, kName);
}

// Names repeat under different cases, and nums and scores repeat, so sorts must fold case and
// break ties by later columns and then by source row.
const std::vector<Person> kSample = {
    {3, "bob", 1.5},   {1, "Alice", 2.5}, {2, "carol", 1.5},
    {1, "alice", 0.5}, {2, "Bob", 9.0},   {1, "ALICE", 2.5},
};

// For "all columns": the three num 1 rows all fold to "alice", so score puts alice 0.5 first.
// Alice and ALICE, equal in every column, keep source order, row 1 before row 5.
TEST(SortedViews, OrdersAndBreaksTiesBySourceRow) {
  const c4_ViewHandle source = people(kSample);
  struct Case {
    const char* what;
    c4_ViewHandle result;
    std::vector<std::string> rows;
  };
  // With descending score then num, the 1.5 tie goes to carol (num 2) before bob (num 3). With the
  // absent key skipped, score alone leads and num then name order the ties.
  const std::vector<Case> cases = {
      {"all columns",
       source.sorted(),
       {"1/alice/0.5", "1/Alice/2.5", "1/ALICE/2.5", "2/Bob/9", "2/carol/1.5",
        "3/bob/1.5"}},
      {"texts ignore case; then the other columns, then source order",
       source.sortedOn(propertyList({kName})),
       {"1/alice/0.5", "1/Alice/2.5", "1/ALICE/2.5", "2/Bob/9", "3/bob/1.5",
        "2/carol/1.5"}},
      {"descending number, then the rest ascending",
       source.sortedOnDescending(propertyList({kScore, kNum}),
                                 propertyList({kScore})),
       {"2/Bob/9", "1/Alice/2.5", "1/ALICE/2.5", "2/carol/1.5", "3/bob/1.5",
        "1/alice/0.5"}},
      {"descending with full ties keeps source order",
       source.sortedOnDescending(propertyList({kNum}), propertyList({kNum})),
       {"3/bob/1.5", "2/Bob/9", "2/carol/1.5", "1/alice/0.5", "1/Alice/2.5",
        "1/ALICE/2.5"}},
      {"a key the view lacks is skipped",
       source.sortedOn(propertyList({kAbsent, kScore})),
       {"1/alice/0.5", "2/carol/1.5", "3/bob/1.5", "1/Alice/2.5", "1/ALICE/2.5",
        "2/Bob/9"}},
      {"no key present sorts on all properties",
       source.sortedOn(propertyList({kAbsent})),
       {"1/alice/0.5", "1/Alice/2.5", "1/ALICE/2.5", "2/Bob/9", "2/carol/1.5",
        "3/bob/1.5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rowsOf(c.result), c.rows) << c.what;
}

// The missing key is dropped, the keys score and name come first, and the one remaining column,
// num, follows.
TEST(SortedViews, ShowTheKeysFirst) {
  const c4_ViewHandle sorted =
      people(kSample).sortedOn(propertyList({kScore, kAbsent, kName}));
  ASSERT_EQ(sorted.propertyCount(), 3);
  EXPECT_EQ(sorted.nthProperty(0).propId(), kScore.propId());
  EXPECT_EQ(sorted.nthProperty(1).propId(), kName.propId());
  EXPECT_EQ(sorted.nthProperty(2).propId(), kNum.propId());
}

TEST(SortedViews, MixedNumberTypesAndLargeSortsAgreeWithAPlainSort) {
  // Large enough for the merge steps and every compare network.
  const c4_Prop wide('L', "wide");
  const c4_Prop real('F', "real");
  c4_ViewHandle view;
  // (key, real, row)
  std::vector<std::tuple<int64_t, float, int>> expected;
  // uint32_t arithmetic wraps, so the sequence of values is the same on every run.
  uint32_t state = 12345;
  for (int i = 0; i < 1000; ++i) {
    state = state * 1103515245u + 12345u;
    // state % 97 - 48 lies in -48 to 48. Multiplied by 1000000007 the keys reach about 4.8e10,
    // beyond 32 bits, so the 64-bit comparison is exercised.
    const int64_t value = static_cast<int64_t>(state % 97) - 48;
    c4_RowValue row;
    row.cell(wide).setLong(value * 1000000007LL);
    // real cycles through -3 to 3 and is the only column after wide, so ties on wide order by real
    // ascending, then by row.
    row.cell(real).setFloat(static_cast<float>(i % 7) - 3.0f);
    view.append(row);
    expected.emplace_back(value, static_cast<float>(i % 7) - 3.0f, i);
  }
  // The plain sort the view must match: wide descending, then real and row ascending.
  std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
    if (std::get<0>(a) != std::get<0>(b))
      return std::get<0>(a) > std::get<0>(b);
    return std::make_pair(std::get<1>(a), std::get<2>(a)) <
           std::make_pair(std::get<1>(b), std::get<2>(b));
  });
  const c4_ViewHandle down =
      view.sortedOnDescending(propertyList({wide}), propertyList({wide}));
  // One flag for all 1000 rows keeps a failure to a single report.
  bool inOrder = true;
  for (int r = 0; r < 1000; ++r) {
    const auto& e = expected[static_cast<size_t>(r)];
    inOrder = inOrder &&
              down.cell(r, wide).asLong() == std::get<0>(e) * 1000000007LL &&
              down.cell(r, real).asFloat() == std::get<1>(e);
  }
  EXPECT_TRUE(inOrder);
}

// Large sorts read leading columns into integer keys; texts longer than
// the keys, texts equal but for case, and descending texts must still
// come out as the plain row order gives.
TEST(SortedViews, LongAndShortTextsSortAsTheirValues) {
  const char* const texts[] = {"",
                               "a",
                               "A",
                               "ab",
                               "prefix-of-sixteen",
                               "PREFIX-of-sixteen-b",
                               "prefix-of-sixteeN-a",
                               "prefix-of-sixtee",
                               "prefix-of-sixte",
                               "zz"};
  c4_ViewHandle view;
  struct Expected {
    std::string text;
    int num;
    int row;
  };
  std::vector<Expected> rows;
  for (int i = 0; i < 600; ++i) {
    c4_RowValue row;
    // Since 7 and 10 share no factor, (i * 7) % 10 visits all ten texts in every ten rows.
    const char* text = texts[(i * 7) % 10];
    row.cell(kName).setText(text);
    // (i * 13) % 5 gives nums 0 to 4, so each text appears with several nums.
    row.cell(kNum).setInt((i * 13) % 5);
    view.append(row);
    rows.push_back({text, (i * 13) % 5, i});
  }
  // Folding to lower case mirrors the case-blind text order of the views.
  const auto fold = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(c));
    return t;
  };
  // The texts sort first, and after a number (where rows of equal
  // numbers order by their texts).
  for (bool numFirst : {false, true}) {
    for (bool down : {false, true}) {
      std::vector<Expected> expected = rows;
      // The expected order is num first when it is a key, then the folded text (reversed when
      // down), then num as the remaining column, then source row.
      std::sort(expected.begin(), expected.end(),
                [&](const auto& a, const auto& b) {
                  if (numFirst && a.num != b.num) return a.num < b.num;
                  const std::string fa = fold(a.text), fb = fold(b.text);
                  if (fa != fb) return down ? fa > fb : fa < fb;
                  if (a.num != b.num) return a.num < b.num;
                  return a.row < b.row;
                });
      const c4_ViewHandle keys =
          numFirst ? propertyList({kNum, kName}) : propertyList({kName});
      const c4_ViewHandle sorted =
          down ? view.sortedOnDescending(keys, propertyList({kName}))
               : view.sortedOn(keys);
      // Nums are compared as well as names, since texts equal after folding are told apart only by
      // num and then by row.
      std::vector<std::string> want, got = namesOf(sorted);
      std::vector<int> wantNums, gotNums = intsOf(sorted, kNum);
      for (const Expected& e : expected) {
        want.push_back(e.text);
        wantNums.push_back(e.num);
      }
      const std::string label = std::string(numFirst ? "num, name" : "name") +
                                (down ? ", name descending" : "");
      EXPECT_EQ(got, want) << label;
      EXPECT_EQ(gotNums, wantNums) << label;
    }
  }
}

TEST(SortedViews, FollowInsertsRemovalsMovesAndCellChanges) {
  c4_ViewHandle source = people(kSample);
  const c4_ViewHandle byNum = source.sortedOn(propertyList({kNum}));
  c4_RowValue row;
  row.cell(kNum).setInt(1);
  row.cell(kName).setText("Alice");
  row.cell(kScore).setDouble(2.5);
  // The two copies tie fully with Alice, now at row 3, and come before her by source row; all
  // three print alike.
  source.insertAt(0, row, 2);  // two rows equal to row 1 (now 3), before it
  EXPECT_EQ(rowsOf(byNum),
            (std::vector<std::string>{
                "1/alice/0.5", "1/Alice/2.5", "1/Alice/2.5", "1/Alice/2.5",
                "1/ALICE/2.5", "2/Bob/9", "2/carol/1.5", "3/bob/1.5"}));
  // The source is now Alice, carol, alice, Bob, ALICE before the next two changes.
  source.removeAt(0, 3);           // the new rows and bob
  source.cell(0, kNum).setInt(9);  // Alice moves to the end
  // Bob now leads the source, but his name already orders him before carol, so the sorted rows
  // stay as they were.
  source.moveRow(3, 0);            // Bob first in the source: no reorder
  EXPECT_EQ(rowsOf(byNum),
            (std::vector<std::string>{"1/alice/0.5", "1/ALICE/2.5", "2/Bob/9",
                                      "2/carol/1.5", "9/Alice/2.5"}));
  // Source row 1 is Alice after the move. With num 2, her name, folded to "alice", puts her before
  // Bob and carol.
  source.cell(1, kNum).setInt(2);  // Alice ties with Bob and carol on num
  EXPECT_EQ(namesOf(byNum), (std::vector<std::string>{"alice", "ALICE", "Alice",
                                                      "Bob", "carol"}));
}

// Rows appended after the sort was made are placed in descending order, equal nums included.
TEST(SortedViews, DescendingSortOfAnEmptySourceSortsLaterInserts) {
  c4_ViewHandle source = people({});
  const c4_ViewHandle down =
      source.sortedOnDescending(propertyList({kNum}), propertyList({kNum}));
  for (int n : {2, 5, 1, 5, 3}) {
    c4_RowValue row;
    row.cell(kNum).setInt(n);
    source.append(row);
  }
  EXPECT_EQ(intsOf(down, kNum), (std::vector<int>{5, 5, 3, 2, 1}));
}

TEST(FilteredViews, MatchAndRangeRows) {
  const c4_ViewHandle source = people(kSample);
  c4_RowValue lowNum, highNum, alice, nothing, absentZero, absentOne;
  lowNum.cell(kNum).setInt(2);
  highNum.cell(kNum).setInt(2);
  // lowNum has no score, so the range has no lower score bound. highNum caps num at 2 and score at
  // 5, which keeps carol (2, 1.5) and drops Bob (2, 9).
  highNum.cell(kScore).setDouble(5);
  alice.cell(kName).setText("ALICE");
  // An absent property reads as its default 0, so criteria of 0 pass every row and criteria of 1
  // pass none.
  absentZero.cell(kAbsent).setInt(0);
  absentOne.cell(kAbsent).setInt(1);
  struct Case {
    const char* what;
    c4_ViewHandle result;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"range over two properties",
       source.filterRange(lowNum, highNum),
       {"carol"}},
      {"match ignores text case",
       source.filterMatch(alice),
       {"Alice", "alice", "ALICE"}},
      {"empty criteria pass every row",
       source.filterMatch(nothing),
       {"bob", "Alice", "carol", "alice", "Bob", "ALICE"}},
      {"absent property equal to its default passes",
       source.filterMatch(absentZero),
       {"bob", "Alice", "carol", "alice", "Bob", "ALICE"}},
      {"absent property other than its default fails",
       source.filterMatch(absentOne),
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(namesOf(c.result), c.names) << c.what;
}

TEST(FilteredViews, FollowChangesOfTheSource) {
  c4_ViewHandle source = people({});
  c4_RowValue low;
  low.cell(kNum).setInt(10);
  // An empty high row sets no upper bound, so rows with num of 10 or more pass.
  const c4_ViewHandle big = source.filterRange(low, c4_RowValue());
  EXPECT_EQ(big.rowCount(), 0);

  c4_RowValue row;
  row.cell(kNum).setInt(5);
  row.cell(kName).setText("small");
  source.append(row);
  row.cell(kNum).setInt(20);
  row.cell(kName).setText("big");
  // The source becomes big, big, big, small.
  source.insertAt(0, row, 3);  // k copies of a passing row: k entries
  EXPECT_EQ(namesOf(big), (std::vector<std::string>{"big", "big", "big"}));

  source.cell(1, kNum).setInt(1);  // fails now
  EXPECT_EQ(big.rowCount(), 2);
  source.cell(3, kName).setText("small!");  // untested property: no change
  EXPECT_EQ(big.rowCount(), 2);
  // The source is now big, failing, big, small!. Row 3 now passes and enters the filter after row
  // 2's entry, following source order; row 1 then returns as back.
  source.cell(3, kNum).setInt(11);  // passes now, at its source position
  source.cell(1, kName).setText("back");
  source.cell(1, kNum).setInt(12);
  EXPECT_EQ(namesOf(big),
            (std::vector<std::string>{"big", "back", "big", "small!"}));
  // Moving small! to the front reorders the filter's rows; removing source row 1 then drops the
  // first big.
  source.moveRow(3, 0);
  source.removeAt(1, 1);
  EXPECT_EQ(namesOf(big), (std::vector<std::string>{"small!", "back", "big"}));
  // The empty row gives num its default 0, below 10.
  source.setAtGrow(0, c4_RowValue());  // replaced by a failing row
  EXPECT_EQ(namesOf(big), (std::vector<std::string>{"back", "big"}));
}

TEST(FilteredViews, PassChangesOnToViewsDerivedFromThem) {
  c4_ViewHandle source = people(kSample);
  c4_RowValue twoOrMore, named;
  twoOrMore.cell(kNum).setInt(2);
  const c4_ViewHandle outer = source.filterRange(twoOrMore, c4_RowValue());
  c4_RowValue upTo5;
  upTo5.cell(kScore).setDouble(5);
  // inner keeps rows with score of at most 5 among those with num of at least 2. At first that is
  // bob and carol, with Bob's 9 failing.
  const c4_ViewHandle inner = outer.filterRange(c4_RowValue(), upTo5);
  const c4_ViewHandle names = inner.project(propertyList({kName}));
  EXPECT_EQ(namesOf(names), (std::vector<std::string>{"bob", "carol"}));

  source.cell(4, kScore).setDouble(4);  // Bob passes inner now
  source.cell(1, kNum).setInt(7);       // Alice passes both
  source.cell(0, kNum).setInt(0);       // bob leaves outer
  c4_RowValue dave;
  dave.cell(kNum).setInt(3);
  dave.cell(kName).setText("dave");
  // dave's score defaults to 0, so he passes both filters; the source has seven rows after this
  // insert.
  source.insertAt(2, dave);
  // bob, no longer passing, moves to the end of the source; the remaining order gives Alice, dave,
  // carol, Bob.
  source.moveRow(0, 7);
  EXPECT_EQ(namesOf(names),
            (std::vector<std::string>{"Alice", "dave", "carol", "Bob"}));
  // The first two source rows are Alice and dave.
  source.removeAt(0, 2);
  EXPECT_EQ(namesOf(names), (std::vector<std::string>{"carol", "Bob"}));
}

TEST(ProjectedViews, ShowListedOrRemainingColumns) {
  const c4_ViewHandle source = people(kSample);
  // kAbsent is skipped and the listed order is kept: score, then num.
  const c4_ViewHandle plain =
      source.project(propertyList({kScore, kAbsent, kNum}));
  ASSERT_EQ(plain.propertyCount(), 2);
  EXPECT_EQ(plain.nthProperty(0).propId(), kScore.propId());
  EXPECT_EQ(plain.nthProperty(1).propId(), kNum.propId());
  c4_ByteBuf value;
  // name is not a column of this projection, so reading it fails.
  EXPECT_FALSE(plain.cell(0, kName).read(value));
  EXPECT_EQ(intsOf(plain, kNum), intsOf(source, kNum));

  // The remaining columns keep source order; an empty list leaves all three.
  const c4_ViewHandle except = source.projectExcept(propertyList({kNum}));
  ASSERT_EQ(except.propertyCount(), 2);
  EXPECT_EQ(except.nthProperty(0).propId(), kName.propId());
  EXPECT_EQ(except.nthProperty(1).propId(), kScore.propId());
  EXPECT_EQ(source.projectExcept(propertyList({})).propertyCount(), 3);
}

TEST(ProjectedViews, FollowTheSourcesColumns) {
  c4_ViewHandle source = people(kSample);
  const c4_ViewHandle plain = source.project(propertyList({kName}));
  const c4_ViewHandle except = source.projectExcept(propertyList({kNum}));
  const c4_IntProp extra("extra");
  // Writing a cell of a new property adds the column to the source. The listed projection ignores
  // it, and the except projection shows it.
  source.cell(0, extra).setInt(7);  // a new source column
  EXPECT_EQ(plain.propertyCount(), 1);
  ASSERT_EQ(except.propertyCount(), 3);
  EXPECT_EQ(except.cell(0, extra).asInt(), 7);

  // A table whose layout drops and reorders columns under the views.
  auto* table = static_cast<c4_HandlerSeq*>(source.sequence());
  table->applyLayout(c4_FieldDef::parseRoot("score:D,name:S"));
  table->removeUndescribedColumn(table->findColumn(kNum.propId()));
  table->removeUndescribedColumn(table->findColumn(extra.propId()));
  // The name projection still reads the source's names after columns are dropped and reordered
  // underneath it.
  EXPECT_EQ(namesOf(plain), namesOf(source));
  ASSERT_EQ(except.propertyCount(), 2);
  EXPECT_EQ(except.nthProperty(0).propId(), kName.propId());
  EXPECT_EQ(except.nthProperty(1).propId(), kScore.propId());
}

TEST(DerivedViews, WritesThroughSortsAndFiltersAreIgnored) {
  c4_ViewHandle source = people(kSample);
  c4_ViewHandle sorted = source.sorted();
  c4_ViewHandle filtered = source.filterMatch(c4_RowValue());
  const std::vector<std::string> before = rowsOf(source);
  // Inserts, removals, moves, row writes and new columns are all tried on both views. removeAt and
  // moveRow give no result, so the unchanged source is the check.
  for (c4_ViewHandle* view : {&sorted, &filtered}) {
    EXPECT_FALSE(view->cell(0, kName).setText("x"));
    EXPECT_FALSE(view->cell(0, kAbsent).setInt(1));
    EXPECT_FALSE(view->insertAt(0, c4_RowValue()));
    view->removeAt(0);
    view->moveRow(0, 3);
    EXPECT_FALSE(view->setAtGrow(0, c4_RowValue()));
    EXPECT_EQ(view->addProperty(kAbsent), -1);
  }
  EXPECT_EQ(rowsOf(source), before);
  EXPECT_EQ(source.propertyCount(), 3);
}

TEST(DerivedViews, WritesThroughProjectionsReachTheSource) {
  c4_ViewHandle source = people(kSample);
  c4_ViewHandle names = source.project(propertyList({kName}));
  EXPECT_TRUE(names.cell(0, kName).setText("zed"));
  EXPECT_EQ(source.cell(0, kName).asText(), std::string("zed"));
  c4_RowValue row;
  row.cell(kName).setText("new");
  row.cell(kNum).setInt(42);
  // num is hidden by the projection yet reaches the source with the inserted row; the unset score
  // takes its default.
  EXPECT_TRUE(names.insertAt(1, row));
  EXPECT_EQ(source.rowCount(), 7);
  EXPECT_EQ(source.cell(1, kNum).asInt(), 42);
  EXPECT_EQ(source.cell(1, kScore).asDouble(), 0.0);
  // Source row 2 is the former row 1, Alice, so her num 1 and score 2.5 survive while the name
  // changes.
  EXPECT_TRUE(names.setAtGrow(2, c4_RowValue::of(kName, "set")));
  EXPECT_EQ(rowsOf(source)[2], "1/set/2.5");  // hidden columns kept
  names.removeAt(0, 2);
  EXPECT_EQ(source.rowCount(), 5);
  // A property new to both views is added to the source, and the projection then has two columns.
  EXPECT_TRUE(names.cell(0, kAbsent).setInt(3));  // added to the source
  EXPECT_EQ(names.propertyCount(), 2);
  EXPECT_EQ(source.cell(0, kAbsent).asInt(), 3);
}

TEST(DerivedViews, KeepTheirSourcesAlive) {
  c4_ViewHandle sorted, filtered, projected;
  {
    // The source handle goes out of scope at the brace, but the derived views' dependence keeps
    // its sequence alive.
    c4_ViewHandle source = people(kSample);
    sorted = source.sortedOn(propertyList({kName}));
    filtered = source.filterMatch(c4_RowValue::of(kName, "bob"));
    projected = filtered.project(propertyList({kNum}));
  }
  EXPECT_EQ(namesOf(sorted).front(), "alice");
  // "bob" matches bob and Bob regardless of case, giving nums 3 and 2 in source order.
  EXPECT_EQ(intsOf(projected, kNum), (std::vector<int>{3, 2}));
}

TEST(DerivedViews, AViewOnASortedViewOutlivesItsRows) {
  c4_ViewHandle source = people(kSample);
  const c4_ViewHandle sorted = source.sorted();
  const c4_ViewHandle onSorted = sorted.filterMatch(c4_RowValue());
  source.removeAt(0, 6);  // the sorted view passes no notes on
  ASSERT_EQ(onSorted.rowCount(), 6);
  // The filter keeps its six rows, now without source rows behind them, and each reads the default
  // empty name.
  for (int r = 0; r < onSorted.rowCount(); ++r)
    EXPECT_EQ(onSorted.cell(r, kName).asText(), std::string(""));
}

TEST(DerivedViews, CopyIsIndependent) {
  c4_ViewHandle source = people(kSample);
  // copy takes the sorted rows into a view of its own. Emptying the source leaves it six rows, and
  // it accepts the writes that sorted views refuse.
  c4_ViewHandle copy = source.sortedOn(propertyList({kNum})).copy();
  source.removeAt(0, 6);
  EXPECT_EQ(copy.rowCount(), 6);
  EXPECT_TRUE(copy.cell(0, kName).setText("own"));
  EXPECT_EQ(namesOf(copy).front(), "own");
}

}  // namespace
