// Tests for views and rows of the public API: views from descriptions,
// typed cells with type and row checks and the reasons they give, row
// changes, iteration and searching; and a million-row view that builds
// packed and searches in sorted order with logarithmic work.

#include "dorvane/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "api/access.h"
#include "core/handler.h"
#include "core/sequence.h"
#include "core/view_handle.h"
#include "persist/formats/format_b.h"
#include "persist/formats/format_x.h"
#include "testing/view_permuted_seq.h"

using dorvane::Field;
using dorvane::NewRow;
using dorvane::Row;
using dorvane::Status;
using dorvane::StatusCode;
using dorvane::Type;
using dorvane::View;
using dorvane::internal::Access;

namespace {

// These fields are used both on views built from descriptions and on rows that have no columns
// yet; text and kind both hold text, and pets holds a nested view.
const Field id("id", Type::kInt);
const Field big("big", Type::kLong);
const Field ratio("ratio", Type::kFloat);
const Field score("score", Type::kDouble);
const Field name("name", Type::kText);
const Field blob("blob", Type::kBytes);
const Field pets("pets", Type::kView);
const Field kind("kind", Type::kText);

// Calls value() on the result, so it is only for descriptions that parse; the malformed ones are
// tested through fromDescription directly.
View describe(const char* fields) {
  return View::fromDescription(fields).value();
}

// Reads the name of every row in iteration order, so a test can check the whole row order against
// one vector.
std::vector<std::string> namesOf(const View& view) {
  std::vector<std::string> names;
  for (Row row : view) names.push_back(row.getText(name));
  return names;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
// returning void.
NewRow person(const char* text, int number) {
  NewRow row;
  EXPECT_TRUE(row.setText(name, text).ok());
  EXPECT_TRUE(row.setInt(id, number).ok());
  return row;
}

}  // namespace

TEST(ViewTest, FromDescriptionMakesTheDescribedColumns) {
  // Each column is written as name:type, separated by commas; brackets give a column of type view
  // and list that view's columns.
  View view = describe("id:I,name:S,pets[kind:S,age:I]");
  EXPECT_EQ(view.rowCount(), 0);
  ASSERT_EQ(view.fieldCount(), 3);
  EXPECT_EQ(view.field(0).name(), "id");
  EXPECT_EQ(view.field(1).type(), Type::kText);
  EXPECT_EQ(view.field(2).type(), Type::kView);
  // The lookup ignores case: "NAME" finds the column and reports its stored spelling "name".
  ASSERT_TRUE(view.findField("NAME").has_value());
  EXPECT_EQ(view.findField("NAME")->name(), "name");
  EXPECT_FALSE(view.findField("nope").has_value());

  // Nested views get their described columns.
  ASSERT_TRUE(view.append(NewRow()).ok());
  // Row 0 was appended from an empty NewRow, yet its pets cell still yields a view with the two
  // described columns.
  const View nested = view.row(0).getView(pets);
  ASSERT_EQ(nested.fieldCount(), 2);
  EXPECT_EQ(nested.field(0).name(), "kind");
  EXPECT_EQ(nested.field(1).type(), Type::kInt);

  EXPECT_EQ(describe("").fieldCount(), 0);
  // Each of these has unbalanced brackets and is refused with kInvalidArgument.
  for (const char* bad : {"a]", "a[b", "a[b]]"}) {
    EXPECT_EQ(View::fromDescription(bad).status().code(),
              StatusCode::kInvalidArgument)
        << bad;
  }
}

TEST(ViewTest, EveryTypeRoundTripsThroughRows) {
  View view;
  NewRow row;
  // The bytes begin with a zero byte, so they must be kept by length; text, by contrast, ends at a
  // zero byte further down.
  const std::string bytes("\0\1\2\3", 4);
  EXPECT_TRUE(row.setInt(id, -5).ok());
  // The extreme values check that no column narrows what it stores.
  EXPECT_TRUE(row.setLong(big, INT64_MIN).ok());
  EXPECT_TRUE(row.setFloat(ratio, 0.25f).ok());
  EXPECT_TRUE(row.setDouble(score, 1e-300).ok());
  EXPECT_TRUE(row.setText(name, "Ada").ok());
  EXPECT_TRUE(row.setBytes(blob, bytes).ok());
  View kinds = describe("kind:S");
  NewRow cat;
  EXPECT_TRUE(cat.setText(kind, "cat").ok());
  ASSERT_TRUE(kinds.append(cat).ok());
  EXPECT_TRUE(row.setView(pets, kinds).ok());

  // append returns the index of the new row, which is 0 in an empty view.
  const dorvane::Result<int> r = view.append(row);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(*r, 0);
  // The cast gives both elements type Row, so the braced list deduces a single element type; both
  // the unsaved row and the stored row must read back the same values.
  for (const Row& read : {static_cast<const Row&>(row), view.row(*r)}) {
    EXPECT_EQ(read.getInt(id), -5);
    EXPECT_EQ(read.getLong(big), INT64_MIN);
    EXPECT_EQ(read.getFloat(ratio), 0.25f);
    EXPECT_EQ(read.getDouble(score), 1e-300);
    EXPECT_EQ(read.getText(name), "Ada");
    EXPECT_EQ(read.getTextView(name), "Ada");
    EXPECT_EQ(read.getBytes(blob), bytes);
    const View nested = read.getView(pets);
    ASSERT_EQ(nested.rowCount(), 1);
    EXPECT_EQ(nested.row(0).getText(kind), "cat");
  }

  Row stored = view.row(0);
  // Text ends at the first zero byte: 11 bytes "Bea\0ignored" read back as "Bea".
  EXPECT_TRUE(stored.setText(name, std::string("Bea\0ignored", 11)).ok());
  EXPECT_EQ(stored.getText(name), "Bea");
  // Bytes follow the string_view length, so "xyz" with length 2 stores "xy".
  EXPECT_TRUE(stored.setBytes(blob, std::string_view("xyz", 2)).ok());
  EXPECT_EQ(stored.getBytes(blob), "xy");
}

// Every refused read or write names its reason, and changes nothing.
TEST(ViewTest, TypeMismatchesAndMissingRowsSayWhy) {
  View view = describe("id:I,name:S");
  ASSERT_TRUE(view.append(person("ann", 1)).ok());
  Row row = view.row(0);
  // It has the name of an existing text column but asks for int, which triggers every mismatch
  // path below.
  const Field nameAsInt("name", Type::kInt);

  const Status mismatch = row.setInt(nameAsInt, 3);
  EXPECT_EQ(mismatch.code(), StatusCode::kTypeMismatch);
  // The message names the field, the type it holds and the type that was asked for.
  EXPECT_EQ(mismatch.toString(),
            "type mismatch: field 'name' holds text, not int");
  EXPECT_EQ(row.check(nameAsInt).code(), StatusCode::kTypeMismatch);
  // A refused read returns the type's zero, and the cell keeps its old text.
  EXPECT_EQ(row.getInt(nameAsInt), 0);
  EXPECT_EQ(row.getText(name), "ann");
  EXPECT_TRUE(row.check(name).ok());
  EXPECT_EQ(row.setText(id, "2").code(), StatusCode::kTypeMismatch);
  EXPECT_EQ(row.setView(name, View()).code(), StatusCode::kTypeMismatch);
  EXPECT_EQ(row.getView(name).rowCount(), 0);
  // A field the view lacks is reported as kNotFound, not as a mismatch.
  EXPECT_EQ(row.check(big).code(), StatusCode::kNotFound);
  EXPECT_FALSE(row.has(big));

  // A missing field of the right type becomes a column.
  EXPECT_TRUE(row.setLong(big, 7).ok());
  EXPECT_TRUE(row.has(big));
  // Writing the missing field added a column to the view, not only to this row.
  EXPECT_EQ(view.fieldCount(), 3);

  // -1, 1 and 100 all lie outside a one-row view; the message repeats the index that was given.
  for (int index : {-1, 1, 100}) {
    Row absent = view.row(index);
    EXPECT_FALSE(absent.exists());
    const Status status = absent.setInt(id, 1);
    EXPECT_EQ(status.code(), StatusCode::kOutOfRange) << index;
    EXPECT_EQ(status.message(),
              "row " + std::to_string(index) + " is outside a view of 1 rows");
    EXPECT_EQ(absent.check(id).code(), StatusCode::kOutOfRange);
    EXPECT_EQ(absent.getInt(id), 0);
    EXPECT_EQ(absent.getText(name), "");
  }
  // None of the refused writes added a row.
  EXPECT_EQ(view.rowCount(), 1);
  // A name that already exists with another type cannot be added again.
  EXPECT_EQ(view.addField(Field("id", Type::kText)).code(),
            StatusCode::kTypeMismatch);
}

TEST(ViewTest, RowChangesAreChecked) {
  View view;
  for (const char* text : {"a", "b", "c"})
    ASSERT_TRUE(view.append(person(text, 0)).ok());
  // The trailing 2 inserts two copies at index 1: a,b,c becomes a,x,x,b,c.
  EXPECT_TRUE(view.insert(1, person("x", 0), 2).ok());
  EXPECT_EQ(namesOf(view), (std::vector<std::string>{"a", "x", "x", "b", "c"}));
  // remove(1, 2) drops both x rows; move(0, 3) then takes a to the end of the three rows, giving
  // b,c,a.
  EXPECT_TRUE(view.remove(1, 2).ok());
  EXPECT_TRUE(view.move(0, 3).ok());
  EXPECT_EQ(namesOf(view), (std::vector<std::string>{"b", "c", "a"}));

  // Aggregate initialization runs these calls in order, and every one is refused. Index 3 is
  // allowed as a move target but 4 is not; row 3 is absent, so inserting it fails; a count of 0 is
  // an error, not a no-op.
  const struct {
    Status status;
    StatusCode code;
  } refused[] = {
      {view.insert(4, person("y", 0)), StatusCode::kOutOfRange},
      {view.insert(-1, person("y", 0)), StatusCode::kOutOfRange},
      {view.insert(0, person("y", 0), 0), StatusCode::kInvalidArgument},
      {view.insert(0, view.row(3)), StatusCode::kOutOfRange},
      // Past the row limit: refused before anything is allocated.
      {view.insert(0, person("y", 0), INT_MAX - 1), StatusCode::kTooLarge},
      {view.remove(2, 2), StatusCode::kOutOfRange},
      {view.remove(-1, 1), StatusCode::kOutOfRange},
      {view.remove(0, 0), StatusCode::kInvalidArgument},
      {view.move(3, 0), StatusCode::kOutOfRange},
      {view.move(0, 4), StatusCode::kOutOfRange},
  };
  for (const auto& r : refused) EXPECT_EQ(r.status.code(), r.code);
  EXPECT_EQ(namesOf(view), (std::vector<std::string>{"b", "c", "a"}));

  // Adding an existing field with the same type succeeds without adding a second column; existing
  // rows read the new column as 0.0.
  EXPECT_TRUE(view.addField(score).ok());
  EXPECT_TRUE(view.addField(score).ok());
  EXPECT_EQ(view.fieldCount(), 3);
  EXPECT_EQ(view.row(2).getDouble(score), 0.0);
}

TEST(ViewTest, NewRowsAreIndependentCopies) {
  View view;
  ASSERT_TRUE(view.append(person("ann", 1)).ok());
  // A NewRow built from a stored row holds its own values, so writes to it leave the view
  // unchanged; copy construction and assignment behave the same way.
  NewRow copy(view.row(0));
  EXPECT_TRUE(copy.setText(name, "bob").ok());
  EXPECT_EQ(view.row(0).getText(name), "ann");
  NewRow second(copy);
  EXPECT_TRUE(second.setInt(id, 2).ok());
  EXPECT_EQ(copy.getInt(id), 1);
  NewRow third;
  third = second;
  EXPECT_EQ(third.getText(name), "bob");
  EXPECT_EQ(third.getInt(id), 2);
  EXPECT_TRUE(third.exists());
}

TEST(ViewTest, CopiesShareRows) {
  View a = describe("id:I");
  // Copies of a View share their rows: a row appended through b appears in a. Reassigning a drops
  // only a's share.
  View b = a;
  ASSERT_TRUE(b.append(person("ann", 1)).ok());
  EXPECT_EQ(a.rowCount(), 1);
  a = View();
  EXPECT_EQ(a.rowCount(), 0);
  EXPECT_EQ(b.rowCount(), 1);
}

TEST(ViewTest, SearchesFindAndBisect) {
  View view = describe("id:I,name:S");
  // The rows are (1,z), (3,a), (3,B), (3,c), (8,a). They are already in order, since names compare
  // without case, which the bisections below rely on.
  const int ids[] = {1, 3, 3, 3, 8};
  const char* names[] = {"z", "a", "B", "c", "a"};
  for (int k = 0; k < 5; ++k)
    ASSERT_TRUE(view.append(person(names[k], ids[k])).ok());

  NewRow key;
  ASSERT_TRUE(key.setText(name, "b").ok());
  // find matches only the key's set columns and ignores case, so "b" finds "B" at 2; searching
  // from 3 finds nothing and gives -1; "A" searched from 2 skips row 1 and finds row 4.
  EXPECT_EQ(view.find(key), 2);
  EXPECT_EQ(view.find(key, 3), -1);
  ASSERT_TRUE(key.setText(name, "A").ok());
  EXPECT_EQ(view.find(key, 2), 4);

  NewRow byId;
  ASSERT_TRUE(byId.setInt(id, 3).ok());
  EXPECT_EQ(view.lowerBound(byId), 1);  // (3, "") orders before (3, "a")
  int first = -1;
  // The three id-3 rows start at 1. For id 4 the count is 0, and first is 4, the place where such
  // a row would go, before the 8.
  EXPECT_EQ(view.countEqual(byId, &first), 3);
  EXPECT_EQ(first, 1);
  ASSERT_TRUE(byId.setInt(id, 4).ok());
  EXPECT_EQ(view.countEqual(byId, &first), 0);
  EXPECT_EQ(first, 4);
}

TEST(ViewTest, WrapsEngineViews) {
  c4_ViewHandle engine;
  // The View wraps the engine's view instead of copying it: an append through it shows in engine,
  // and both refer to the same sequence.
  View view = Access::view(engine);
  ASSERT_TRUE(view.append(person("ann", 1)).ok());
  EXPECT_EQ(engine.rowCount(), 1);
  EXPECT_EQ(Access::rows(view), engine.sequence());
  int visited = 0;
  for (Row row : view) {
    EXPECT_EQ(row.index(), visited);
    ++visited;
  }
  EXPECT_EQ(visited, 1);
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The checks below scale with n, so the smaller count keeps every one of them meaningful.
const int kScaleRows = 100000;  // the sanitizers slow every access
#else
const int kScaleRows = 1000000;
#endif

// A fixed linear congruential sequence for reproducible contents.
uint32_t nextRandom(uint32_t& state) {
  // Unsigned arithmetic wraps modulo 2^32; returning only the top 24 bits drops the low bits,
  // which repeat with short periods in this kind of generator.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Gives the smallest bits with 2^bits >= n. For example, 1000001 gives 20, because 2^19 = 524288 <
// 1000001 <= 1048576 = 2^20; an n of 1 gives 0.
int log2Ceil(int64_t n) {
  int bits = 0;
  while ((int64_t{1} << bits) < n) ++bits;
  return bits;
}

// One row's values, ordered as the engine orders rows of (id, name,
// score); the names are lower case, so plain comparison agrees with the
// engine's case-insensitive one.
struct SortKey {
  int32_t id;
  std::string name;
  double score;
  // row is the append index. As the last tie-break it makes the order total, so the permutation is
  // the same on every run.
  int row;
  bool operator<(const SortKey& other) const {
    if (id != other.id) return id < other.id;
    if (name != other.name) return name < other.name;
    if (score != other.score) return score < other.score;
    return row < other.row;
  }
};

}  // namespace

// Builds an (I, S, D) table row by row, puts its rows in sorted order and
// searches them. Building must leave each column packed: exactly the
// bytes its values need, less than one segment of slack and no
// out-of-line values. The sorted order must agree with the engine's row
// ordering, and each bisection must take at most ceil(log2(n + 1)) row
// comparisons. Work is bounded by structure and by counting, never by
// time.
TEST(ViewScaleTest, LargeViewBuildsPackedAndBisectsInLogarithmicSteps) {
  const int n = kScaleRows;
  View table = describe("id:I,name:S,score:D");
  uint32_t state = 12345;
  int64_t textBytes = 0;
  std::vector<SortKey> keys;  // the values written, for sorting
  keys.reserve(static_cast<size_t>(n));
  NewRow row;
  for (int k = 0; k < n; ++k) {
    // Braced initialization evaluates its elements left to right, so the calls that draw the id
    // and the score happen in a fixed order. Ids are below 1000 and scores are a draw divided by
    // 7.
    SortKey key{static_cast<int32_t>(nextRandom(state) % 1000),
                std::string(8, ' '), nextRandom(state) / 7.0, k};
    for (char& c : key.name)
      c = static_cast<char>('a' + nextRandom(state) % 26);
    // Each 8-letter name accounts for 9 bytes of the text data column, which is the total checked
    // below.
    textBytes += 9;
    // The same NewRow is reused, and each of its three cells is overwritten on every pass.
    ASSERT_TRUE(row.setInt(id, key.id).ok());
    ASSERT_TRUE(row.setText(name, key.name).ok());
    ASSERT_TRUE(row.setDouble(score, key.score).ok());
    // valueOr(-1) turns a failed append into -1, which can never equal k.
    ASSERT_EQ(table.append(row).valueOr(-1), k);
    keys.push_back(std::move(key));
  }
  ASSERT_EQ(table.rowCount(), n);

  // Packed columns: 16-bit ids (all below 1000), 64-bit scores, texts
  // back to back in one data column.
  c4_Sequence* seq = Access::rows(table);
  // The handlers come in column order (id, name, score). A dynamic_cast to another format gives
  // null, and the assertion stops the test before that null is used.
  auto* ids = dynamic_cast<c4_FormatX*>(seq->handlerAt(0));
  auto* names = dynamic_cast<c4_FormatB*>(seq->handlerAt(1));
  auto* scores = dynamic_cast<c4_FormatX*>(seq->handlerAt(2));
  ASSERT_TRUE(ids && names && scores);
  // Ids up to 999 do not fit in 8 bits, so the column must be 16 bits wide, which is 2 bytes per
  // row.
  EXPECT_EQ(ids->column().currentWidth(), 16);
  EXPECT_EQ(ids->column().columnSize(), 2 * n);
  EXPECT_EQ(scores->column().columnSize(), 8 * int64_t{n});
  EXPECT_EQ(names->dataColumn().columnSize(), textBytes);
  EXPECT_EQ(names->memoCount(), 0);
  for (c4_ColumnData* column :
       {static_cast<c4_ColumnData*>(&ids->column()),
        static_cast<c4_ColumnData*>(&scores->column()), &names->dataColumn()}) {
    EXPECT_LT(column->slackBytes(), c4_ColumnData::kSegmentSize);
    EXPECT_TRUE(column->checkLayout());
  }

  // The sorted order of the values written; it must agree with the
  // engine's row ordering.
  std::sort(keys.begin(), keys.end());
  // order[k] is the original row that sits at sorted position k.
  std::vector<int> order;
  order.reserve(keys.size());
  for (const SortKey& key : keys) order.push_back(key.row);
  keys.clear();

  auto* sortedSeq = new ViewPermutedSeq(seq, std::move(order));
  // The permuted sequence shows seq's rows in order's order and counts its comparisons. The check
  // that follows steps k by 1 + k % 5 (0, 1, 3, 7, 10, 11, ...), and each neighbouring pair it
  // visits must compare <= 0.
  const View sorted = Access::view(c4_ViewHandle(sortedSeq));
  // Neighbours at varying strides (a third of all pairs).
  for (int k = 0; k + 1 < n; k += 1 + k % 5)
    ASSERT_LE(sortedSeq->compareRow(k, c4_RowCursor(sortedSeq, k + 1)), 0) << k;

  // For n = 1000000 the limit is 20; for 100000 it is 17.
  const int limit = log2Ceil(int64_t{n} + 1);
  for (int probe = 0; probe < 200; ++probe) {
    // The key copies a random row of the unsorted table, so it has all three columns and is sure
    // to have an exact match in sorted.
    const NewRow key(table.row(static_cast<int>(nextRandom(state) % n)));
    // Resetting the counter before each search makes it count only this lowerBound.
    sortedSeq->compares = 0;
    const int at = sorted.lowerBound(key);
    EXPECT_LE(sortedSeq->compares, limit);
    ASSERT_LT(at, n);
    // The row at at equals the key and the row before it compares less, so at is the first equal
    // row.
    EXPECT_EQ(sortedSeq->compareRow(at, c4_RowCursor(Access::rows(key), 0)), 0);
    if (at > 0) {
      EXPECT_LT(
          sortedSeq->compareRow(at - 1, c4_RowCursor(Access::rows(key), 0)), 0);
    }

    NewRow byId;
    // A key with only id set: the run of rows countEqual reports must hold exactly that id, with
    // smaller ids before it and larger ids after it.
    ASSERT_TRUE(byId.setInt(id, key.getInt(id)).ok());
    int first = 0;
    const int equal = sorted.countEqual(byId, &first);
    EXPECT_GE(equal, 1);
    EXPECT_EQ(sorted.row(first).getInt(id), key.getInt(id));
    if (first > 0) {
      EXPECT_LT(sorted.row(first - 1).getInt(id), key.getInt(id));
    }
    if (first + equal < n) {
      EXPECT_GT(sorted.row(first + equal).getInt(id), key.getInt(id));
    }
  }
}
