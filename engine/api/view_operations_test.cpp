// Tests of the views computed from views, through the public API: what
// each group of operations shows (columns, rows, order), whether it follows
// later changes of its source, which writes through it reach the source
// and which are refused with kReadOnly, and the checks of the fields and
// views an operation is given.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dorvane/view.h"

namespace dorvane {
namespace {

const Field kName("name", Type::kText);
const Field kAge("age", Type::kInt);
const Field kScore("score", Type::kDouble);
const Field kTown("town", Type::kText);
const Field kPets("pets", Type::kView);
const Field kKind("kind", Type::kText);
const Field kCount("count", Type::kInt);

// This returns a value, so it uses EXPECT rather than ASSERT, since gtest's ASSERT macros only
// work in functions that return void.
NewRow person(const char* name, int age, double score) {
  NewRow row;
  EXPECT_TRUE(row.setText(kName, name).ok());
  EXPECT_TRUE(row.setInt(kAge, age).ok());
  EXPECT_TRUE(row.setDouble(kScore, score).ok());
  return row;
}

// name:S,age:I,score:D with names that differ only in letter case, and
// ties in age and in score.
View people() {
  // Rows in order: bob(30, 1.5), Al(25, 2.0), cy(30, 0.5), al(40, 3.0), dee(25, 2.0).
  View view = View::fromDescription("name:S,age:I,score:D").value();
  for (const NewRow& row :
       {person("bob", 30, 1.5), person("Al", 25, 2.0), person("cy", 30, 0.5),
        person("al", 40, 3.0), person("dee", 25, 2.0)})
    EXPECT_TRUE(view.append(row).ok());
  return view;
}

std::vector<std::string> names(const View& view) {
  std::vector<std::string> result;
  for (Row row : view) result.push_back(row.getText(kName));
  return result;
}

std::vector<std::string> fieldNames(const View& view) {
  std::vector<std::string> result;
  for (int c = 0; c < view.fieldCount(); ++c)
    result.push_back(view.field(c).name());
  return result;
}

// The value of a result that must be there.
View must(Result<View> result) {
  EXPECT_TRUE(result.ok()) << result.status().toString();
  // On failure an empty View is returned, so the test goes on and reports every failing
  // expectation.
  return result.ok() ? *result : View();
}

using Names = std::vector<std::string>;

TEST(ViewOperationsTest, SortsFiltersAndProjectionsShowAndFollowTheirSource) {
  View source = people();
  // Names are ordered without regard to case, and the tie Al/al is settled by age, 25 before 40.
  EXPECT_EQ(names(source.sorted()), Names({"Al", "al", "bob", "cy", "dee"}));

  // Keys first, ties by the other columns, then by position.
  View byAge = must(source.sortedOn({kAge}));
  // Key columns come first in the result, then the remaining columns in their order.
  EXPECT_EQ(fieldNames(byAge), Names({"age", "name", "score"}));
  // The 25s are Al and dee, ordered by name, then the 30s bob and cy, then al at 40.
  EXPECT_EQ(names(byAge), Names({"Al", "dee", "bob", "cy", "al"}));
  EXPECT_EQ(names(must(source.sortedOn({kAge}, {kAge}))),
            Names({"al", "bob", "cy", "Al", "dee"}));
  EXPECT_EQ(names(must(source.sortedOn({kScore, kName}, {kScore}))),
            Names({"al", "Al", "dee", "bob", "cy"}));
  // A descending column among the others.
  EXPECT_EQ(names(must(source.sortedOn({kAge}, {kName}))),
            Names({"dee", "Al", "cy", "bob", "al"}));

  NewRow thirty;
  ASSERT_TRUE(thirty.setInt(kAge, 30).ok());
  View ageThirty = must(source.filterMatch(thirty));
  EXPECT_EQ(names(ageThirty), Names({"bob", "cy"}));
  NewRow al;
  ASSERT_TRUE(al.setText(kName, "AL").ok());
  // The criterion "AL" matches both Al and al, so text matching ignores case.
  EXPECT_EQ(names(must(source.filterMatch(al))), Names({"Al", "al"}));
  NewRow low, high;
  ASSERT_TRUE(low.setInt(kAge, 26).ok());
  ASSERT_TRUE(high.setInt(kAge, 40).ok());
  ASSERT_TRUE(high.setDouble(kScore, 2.5).ok());
  View middle = must(source.filterRange(low, high));
  // Both rows have age 30 and lie within the bounds. al, at age 40 with score 3.0, lies above the
  // upper bound's score of 2.5.
  EXPECT_EQ(names(middle), Names({"bob", "cy"}));
  EXPECT_EQ(names(must(source.filterRange(low, NewRow()))),  // no upper bound
            Names({"bob", "cy", "al"}));

  View scoreName = must(source.project({kScore, kName}));
  EXPECT_EQ(fieldNames(scoreName), Names({"score", "name"}));
  EXPECT_EQ(scoreName.rowCount(), 5);
  // The projection shows only score and name, so age is not a field of its rows.
  EXPECT_FALSE(scoreName.row(0).has(kAge));
  EXPECT_EQ(fieldNames(must(source.projectExcept({kAge}))),
            Names({"name", "score"}));

  // All of them are live.
  ASSERT_TRUE(source.append(person("abe", 30, 0.0)).ok());
  ASSERT_TRUE(source.row(1).setInt(kAge, 30).ok());  // Al
  // abe joins at 30 and Al moves from 25 to 30. The 30s, by name, are now abe, Al, bob and cy.
  EXPECT_EQ(names(byAge), Names({"dee", "abe", "Al", "bob", "cy", "al"}));
  // A filtered view keeps the source's row order: bob, Al, cy, then the appended abe.
  EXPECT_EQ(names(ageThirty), Names({"bob", "Al", "cy", "abe"}));
  EXPECT_EQ(names(middle), Names({"bob", "Al", "cy", "abe"}));
  EXPECT_EQ(scoreName.rowCount(), 6);
}

TEST(ViewOperationsTest, SortsAndFiltersRefuseChangesProjectionsPassThemOn) {
  View source = people();
  NewRow thirty;
  ASSERT_TRUE(thirty.setInt(kAge, 30).ok());
  View refusingViews[] = {source.sorted(), must(source.sortedOn({kAge})),
                          must(source.filterMatch(thirty)), source.readOnly()};
  for (size_t i = 0; i < std::size(refusingViews); ++i) {
    SCOPED_TRACE(i);
    View refusing = refusingViews[i];
    // kTown is not a column of these views. Even so, the write fails as read-only rather than as a
    // missing field.
    EXPECT_EQ(refusing.row(0).setInt(kAge, 99).code(), StatusCode::kReadOnly);
    EXPECT_EQ(refusing.row(0).setText(kTown, "x").code(),
              StatusCode::kReadOnly);
    EXPECT_EQ(refusing.append(person("x", 1, 1)).status().code(),
              StatusCode::kReadOnly);
    EXPECT_EQ(refusing.remove(0).code(), StatusCode::kReadOnly);
    EXPECT_EQ(refusing.move(0, 1).code(), StatusCode::kReadOnly);
    EXPECT_EQ(refusing.addField(kTown).code(), StatusCode::kReadOnly);
    // A field that is already a column is accepted even where every change is refused.
    EXPECT_TRUE(refusing.addField(kAge).ok());  // already there
    // No nested view is made for a row that cannot change.
    EXPECT_EQ(refusing.row(0).getView(kPets).fieldCount(), 0);
  }
  EXPECT_EQ(source.rowCount(), 5);
  EXPECT_EQ(source.fieldCount(), 3);
  // None of the refused writes reached the source.
  for (Row row : source) EXPECT_NE(row.getInt(kAge), 99);

  View ages = must(source.project({kAge}));
  ASSERT_TRUE(ages.row(2).setInt(kAge, 31).ok());
  EXPECT_EQ(source.row(2).getInt(kAge), 31);
  ASSERT_TRUE(ages.remove(0).ok());
  // Row 0, bob, was removed through the projection, and cy (row 2 before the removal) now has age
  // 31.
  EXPECT_EQ(names(source), Names({"Al", "cy", "al", "dee"}));
}

View oneColumn(const char* description, const Field& field,
               std::vector<const char*> texts) {
  View view = View::fromDescription(description).value();
  for (const char* text : texts) {
    NewRow row;
    EXPECT_TRUE(row.setText(field, text).ok());
    EXPECT_TRUE(view.append(row).ok());
  }
  return view;
}

std::vector<int> ints(const View& view, const Field& field) {
  std::vector<int> result;
  for (Row row : view) result.push_back(row.getInt(field));
  return result;
}

TEST(ViewOperationsTest, ViewersShowRowsOfOtherViewsAndPassCellWritesOn) {
  View source = people();  // bob, Al, cy, al, dee
  const View towns = oneColumn("town:S", kTown, {"oslo", "rome"});

  View odd = must(source.slice(1, -1, 2));
  // Step 2 from row 1 shows source rows 1 and 3.
  EXPECT_EQ(names(odd), Names({"Al", "al"}));
  // A negative step walks back from the end, showing source rows 3 and 1.
  EXPECT_EQ(names(must(source.slice(1, -1, -2))), Names({"al", "Al"}));
  ASSERT_TRUE(odd.row(1).setInt(kAge, 41).ok());
  // odd's row 1 is source row 3, al.
  EXPECT_EQ(source.row(3).getInt(kAge), 41);
  EXPECT_EQ(odd.remove(0).code(), StatusCode::kReadOnly);
  View firstTwo = must(source.slice(0, 2));
  // With step 1 the slice takes row changes: abe is inserted at source row 1 and removed again
  // below.
  ASSERT_TRUE(firstTwo.insert(1, person("abe", 1, 1)).ok());
  EXPECT_EQ(names(firstTwo), Names({"bob", "abe", "Al"}));
  ASSERT_TRUE(firstTwo.remove(1).ok());
  EXPECT_EQ(names(source), Names({"bob", "Al", "cy", "al", "dee"}));

  const View product = source.product(towns);
  EXPECT_EQ(fieldNames(product), Names({"name", "age", "score", "town"}));
  // 5 people times 2 towns. Row 3 is person 1 (Al) with town 1 (rome): 1 * 2 + 1 = 3.
  ASSERT_EQ(product.rowCount(), 10);
  EXPECT_EQ(product.row(3).getText(kName), "Al");
  EXPECT_EQ(product.row(3).getText(kTown), "rome");
  EXPECT_EQ(product.row(3).setText(kTown, "x").code(), StatusCode::kReadOnly);

  View map = View::fromDescription("at:I").value();
  for (int at : {4, 0, 9}) {
    NewRow entry;
    ASSERT_TRUE(entry.setInt(Field("at", Type::kInt), at).ok());
    ASSERT_TRUE(map.append(entry).ok());
  }
  View remapped = must(source.remapWith(map));
  // The map reads rows 4 (dee) and 0 (bob). Entry 9 lies past the 5 rows, so its row shows an
  // empty name and refuses writes.
  EXPECT_EQ(names(remapped), Names({"dee", "bob", ""}));
  ASSERT_TRUE(remapped.row(0).setText(kName, "Dee").ok());
  EXPECT_EQ(source.row(4).getText(kName), "Dee");
  EXPECT_EQ(remapped.row(2).setText(kName, "x").code(), StatusCode::kReadOnly);
  EXPECT_EQ(remapped.remove(0).code(), StatusCode::kReadOnly);

  View paired = source.pair(towns);
  ASSERT_EQ(paired.rowCount(), 5);
  EXPECT_EQ(paired.row(1).getText(kTown), "rome");
  // towns has only 2 rows, so rows 2 onwards show an empty town and refuse writes to it.
  EXPECT_EQ(paired.row(3).getText(kTown), "");  // past the towns
  ASSERT_TRUE(paired.row(1).setText(kTown, "nice").ok());
  // The write reached towns itself, even though towns is declared const here.
  EXPECT_EQ(towns.row(1).getText(kTown), "nice");
  EXPECT_EQ(paired.row(3).setText(kTown, "x").code(), StatusCode::kReadOnly);

  View others = oneColumn("name:S", kName, {"zed"});
  View both = must(source.concat(others));
  // Dee comes from the write through remapped above, and zed from others.
  EXPECT_EQ(names(both), Names({"bob", "Al", "cy", "al", "Dee", "zed"}));
  // others has no age column, so zed shows 0 and refuses writes to age, while its name write
  // reaches others.
  EXPECT_EQ(both.row(5).getInt(kAge), 0);
  EXPECT_EQ(both.row(5).setInt(kAge, 1).code(), StatusCode::kReadOnly);
  ASSERT_TRUE(both.row(5).setText(kName, "Zed").ok());
  EXPECT_EQ(others.row(0).getText(kName), "Zed");
  EXPECT_EQ(both.append(person("x", 1, 1)).status().code(),
            StatusCode::kReadOnly);

  const Field label("label", Type::kText);
  View renamed = must(source.rename(kName, label));
  EXPECT_EQ(fieldNames(renamed), Names({"label", "age", "score"}));
  // After the rename, the column is reached only as label, and writes under that name reach
  // source's name.
  EXPECT_FALSE(renamed.row(0).has(kName));
  ASSERT_TRUE(renamed.row(0).setText(label, "Bob").ok());
  EXPECT_EQ(source.row(0).getText(kName), "Bob");

  // A copy is independent both ways and takes every change.
  View copy = source.copy();
  ASSERT_TRUE(copy.row(0).setText(kName, "copy").ok());
  ASSERT_TRUE(copy.append(person("new", 1, 1)).ok());
  ASSERT_TRUE(source.row(1).setText(kName, "source").ok());
  EXPECT_EQ(names(copy), Names({"copy", "Al", "cy", "al", "Dee", "new"}));
  EXPECT_EQ(names(source), Names({"Bob", "source", "cy", "al", "Dee"}));
}

TEST(ViewOperationsTest, GroupingsCountsAndSetOperationsAreAscendingSnapshots) {
  View source = people();  // ages 30, 25, 30, 40, 25
  const Field members("members", Type::kView);
  View groups = must(source.groupBy({kAge}, members));
  EXPECT_EQ(fieldNames(groups), Names({"age", "members"}));
  // Groups come out in ascending key order, each with one row per distinct age.
  EXPECT_EQ(ints(groups, kAge), std::vector<int>({25, 30, 40}));
  const View youngest = groups.row(0).getView(members);
  // Each group's nested view holds the non-key columns of its rows.
  EXPECT_EQ(fieldNames(youngest), Names({"name", "score"}));
  EXPECT_EQ(names(youngest), Names({"Al", "dee"}));
  EXPECT_EQ(names(groups.row(1).getView(members)), Names({"bob", "cy"}));

  View counts = must(source.countBy({kAge}, kCount));
  EXPECT_EQ(fieldNames(counts), Names({"age", "count"}));
  EXPECT_EQ(ints(counts, kAge), std::vector<int>({25, 30, 40}));
  // Ages 25 and 30 occur twice each, and 40 once.
  EXPECT_EQ(ints(counts, kCount), std::vector<int>({2, 2, 1}));
  const Field longCount("n", Type::kLong);
  EXPECT_EQ(must(source.countBy({kAge}, longCount)).row(1).getLong(longCount),
            2);
  EXPECT_EQ(ints(must(source.project({kAge})).unique(), kAge),
            std::vector<int>({25, 30, 40}));

  // Snapshots: rows added later are not counted; nothing changes through
  // them, nor through the group views they hold.
  ASSERT_TRUE(source.append(person("eve", 50, 0)).ok());
  // eve, at age 50, was appended after counting, so the counts and their keys stay as they were.
  EXPECT_EQ(ints(counts, kCount), std::vector<int>({2, 2, 1}));
  EXPECT_EQ(counts.row(0).setInt(kCount, 7).code(), StatusCode::kReadOnly);
  View member = groups.row(0).getView(members);
  EXPECT_EQ(member.row(0).setText(kName, "x").code(), StatusCode::kReadOnly);
  EXPECT_EQ(member.remove(0).code(), StatusCode::kReadOnly);
  EXPECT_EQ(names(source), Names({"bob", "Al", "cy", "al", "dee", "eve"}));

  const Field n("n", Type::kText);
  const View a = oneColumn("n:S", n, {"c", "a", "b"});
  const View b = oneColumn("n:S", n, {"b", "d", "C"});
  const auto texts = [&n](const View& view) {
    std::vector<std::string> result;
    for (Row row : view) result.push_back(row.getText(n));
    return result;
  };
  // "C" in b and "c" in a count as one value, so texts compare without regard to case, and results
  // come out in ascending order.
  EXPECT_EQ(texts(must(a.unionWith(b))), Names({"a", "b", "c", "d"}));
  EXPECT_EQ(texts(must(a.intersect(b))), Names({"b", "c"}));
  // different keeps the values found in only one view, and minus keeps those of a missing from b.
  EXPECT_EQ(texts(must(a.different(b))), Names({"a", "d"}));
  EXPECT_EQ(texts(must(a.minus(b))), Names({"a"}));
}

TEST(ViewOperationsTest, JoinsMatchRowsOnKeysAndFlattenNestedViews) {
  const View source = people();  // bob, Al, cy, al, dee
  View towns = View::fromDescription("name:S,town:S").value();
  for (const auto& [name, town] :
       std::vector<std::pair<const char*, const char*>>{
           {"al", "oslo"}, {"bob", "rome"}, {"bob", "nice"}, {"zed", "x"}}) {
    NewRow row;
    ASSERT_TRUE(row.setText(kName, name).ok());
    ASSERT_TRUE(row.setText(kTown, town).ok());
    ASSERT_TRUE(towns.append(row).ok());
  }
  const auto pairs = [](const View& view) {
    std::vector<std::string> result;
    for (Row row : view)
      result.push_back(row.getText(kName) + " " + row.getText(kTown));
    return result;
  };
  // In the key order of the first view (ties by its other columns), the
  // matches of a row in the second view's order.
  View inner = must(source.join({kName}, towns));
  EXPECT_EQ(fieldNames(inner), Names({"name", "age", "score", "town"}));
  // Both Al and al match the towns row "al", ignoring case. bob matches two rows, and zed, which
  // has no person, does not appear.
  EXPECT_EQ(pairs(inner),
            Names({"Al oslo", "al oslo", "bob nice", "bob rome"}));
  EXPECT_EQ(
      pairs(must(source.join({kName}, towns, true))),
      Names({"Al oslo", "al oslo", "bob nice", "bob rome", "cy ", "dee "}));
  EXPECT_EQ(inner.row(0).setText(kTown, "x").code(), StatusCode::kReadOnly);

  const Field owner("owner", Type::kText);
  View owners = View::fromDescription("owner:S,pets[kind:S]").value();
  for (const auto& [who, kinds] :
       std::vector<std::pair<const char*, std::vector<const char*>>>{
           {"ann", {"cat", "dog"}}, {"ben", {}}, {"cid", {"owl"}}}) {
    NewRow row;
    ASSERT_TRUE(row.setText(owner, who).ok());
    ASSERT_TRUE(row.setView(kPets, oneColumn("kind:S", kKind, kinds)).ok());
    ASSERT_TRUE(owners.append(row).ok());
  }
  const auto ownedPets = [&owner](const View& view) {
    std::vector<std::string> result;
    for (Row row : view)
      result.push_back(row.getText(owner) + " " + row.getText(kKind));
    return result;
  };
  View flat = must(owners.joinProp(kPets));
  EXPECT_EQ(fieldNames(flat), Names({"owner", "kind"}));
  // ben has no pets, so the inner flattening drops him and the outer one keeps him with an empty
  // kind.
  EXPECT_EQ(ownedPets(flat), Names({"ann cat", "ann dog", "cid owl"}));
  EXPECT_EQ(ownedPets(must(owners.joinProp(kPets, true))),
            Names({"ann cat", "ann dog", "ben ", "cid owl"}));
  EXPECT_EQ(flat.row(0).setText(kKind, "x").code(), StatusCode::kReadOnly);
}

// Every operation that names fields or takes views checks them first.
TEST(ViewOperationsTest, OperationsCheckWhatTheyAreGiven) {
  const View source = people();
  const Field noSuch("nosuch", Type::kInt);
  const Field ageAsText("age", Type::kText);
  NewRow unknown;
  ASSERT_TRUE(unknown.setInt(noSuch, 1).ok());
  NewRow mistyped;
  ASSERT_TRUE(mistyped.setText(ageAsText, "30").ok());
  // noRows has no rows, so noRows.row(0) does not exist, and its only field is age, so it lacks
  // name.
  View noRows = View::fromDescription("age:I").value();
  // mistypedView's name is int where source's is text.
  View mistypedView = View::fromDescription("name:I").value();
  // textMap's first field is text, which remapWith refuses.
  View textMap = View::fromDescription("at:S,row:I").value();

  const struct {
    const char* what;
    Result<View> result;
    StatusCode code;
  } cases[] = {
      {"sort key missing", source.sortedOn({kAge, noSuch}),
       StatusCode::kNotFound},
      {"sort key mistyped", source.sortedOn({ageAsText}),
       StatusCode::kTypeMismatch},
      {"descending missing", source.sortedOn({kAge}, {noSuch}),
       StatusCode::kNotFound},
      {"criteria missing", source.filterMatch(unknown), StatusCode::kNotFound},
      {"criteria mistyped", source.filterMatch(mistyped),
       StatusCode::kTypeMismatch},
      {"bound row gone", source.filterRange(noRows.row(0), unknown),
       StatusCode::kOutOfRange},
      {"projection missing", source.project({noSuch}), StatusCode::kNotFound},
      {"exclusion mistyped", source.projectExcept({ageAsText}),
       StatusCode::kTypeMismatch},
      {"slice step 0", source.slice(0, -1, 0), StatusCode::kInvalidArgument},
      {"slice before row 0", source.slice(-1), StatusCode::kInvalidArgument},
      {"map of texts", source.remapWith(textMap), StatusCode::kInvalidArgument},
      {"concat mistyped", source.concat(mistypedView),
       StatusCode::kTypeMismatch},
      {"rename missing", source.rename(noSuch, Field("n2", Type::kInt)),
       StatusCode::kNotFound},
      {"rename to another type", source.rename(kAge, Field("a2", Type::kLong)),
       StatusCode::kTypeMismatch},
      {"rename onto a column", source.rename(kAge, Field("NAME", Type::kInt)),
       StatusCode::kInvalidArgument},
      {"group key missing", source.groupBy({noSuch}, kPets),
       StatusCode::kNotFound},
      {"group field not a view", source.groupBy({kAge}, kCount),
       StatusCode::kInvalidArgument},
      {"count field not an int", source.countBy({kAge}, kTown),
       StatusCode::kInvalidArgument},
      {"count field a key", source.countBy({kAge}, kAge),
       StatusCode::kInvalidArgument},
      {"union mistyped", source.unionWith(mistypedView),
       StatusCode::kTypeMismatch},
      {"minus mistyped", source.minus(mistypedView), StatusCode::kTypeMismatch},
      {"flatten a missing field", source.joinProp(kPets),
       StatusCode::kNotFound},
      {"flatten a non-view field", source.joinProp(kAge),
       StatusCode::kInvalidArgument},
      {"join key missing in other", source.join({kName}, noRows),
       StatusCode::kNotFound},
      {"join key mistyped in other", source.join({kName}, mistypedView),
       StatusCode::kTypeMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.result.ok());
    EXPECT_EQ(c.result.status().code(), c.code) << c.result.status().toString();
  }
}

}  // namespace
}  // namespace dorvane
