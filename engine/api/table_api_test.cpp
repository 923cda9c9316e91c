// Tests for the table API: tables from descriptions, typed cells with
// type and row checks, row changes, iteration and searching; and a
// million-row table that builds packed and searches in sorted order with
// logarithmic work.

#include "api/table_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/handler.h"
#include "persist/formats/format_b.h"
#include "persist/formats/format_x.h"
#include "testing/view_permuted_seq.h"

using dorvane::Field;
using dorvane::NewRow;
using dorvane::Row;
using dorvane::Table;
using dorvane::Type;

namespace {

const Field id("id", Type::kInt);
const Field big("big", Type::kLong);
const Field ratio("ratio", Type::kFloat);
const Field score("score", Type::kDouble);
const Field name("name", Type::kText);
const Field blob("blob", Type::kBytes);
const Field pets("pets", Type::kView);
const Field kind("kind", Type::kText);

std::vector<std::string> namesOf(const Table& table) {
  std::vector<std::string> names;
  for (Row row : table) names.push_back(row.getText(name));
  return names;
}

NewRow person(const char* text, int number) {
  NewRow row;
  row.setText(name, text);
  row.setInt(id, number);
  return row;
}

}  // namespace

TEST(TableApi, FromDescriptionMakesTheDescribedColumns) {
  Table table = Table::fromDescription("id:I,name:S,pets[kind:S,age:I]");
  EXPECT_EQ(table.rowCount(), 0);
  ASSERT_EQ(table.fieldCount(), 3);
  EXPECT_EQ(table.field(0).name(), "id");
  EXPECT_EQ(table.field(1).type(), Type::kText);
  EXPECT_EQ(table.field(2).type(), Type::kView);
  ASSERT_TRUE(table.findField("NAME").has_value());
  EXPECT_EQ(table.findField("NAME")->name(), "name");
  EXPECT_FALSE(table.findField("nope").has_value());

  // Nested tables get their described columns.
  table.append(NewRow());
  const Table nested = table.row(0).getView(pets);
  ASSERT_EQ(nested.fieldCount(), 2);
  EXPECT_EQ(nested.field(0).name(), "kind");
  EXPECT_EQ(nested.field(1).type(), Type::kInt);

  EXPECT_EQ(Table::fromDescription("").fieldCount(), 0);
  EXPECT_EQ(Table::fromDescription(nullptr).fieldCount(), 0);
}

TEST(TableApi, EveryTypeRoundTripsThroughRows) {
  Table table;
  NewRow row;
  const std::string bytes("\0\1\2\3", 4);
  EXPECT_TRUE(row.setInt(id, -5));
  EXPECT_TRUE(row.setLong(big, INT64_MIN));
  EXPECT_TRUE(row.setFloat(ratio, 0.25f));
  EXPECT_TRUE(row.setDouble(score, 1e-300));
  EXPECT_TRUE(row.setText(name, "Ada"));
  EXPECT_TRUE(row.setBytes(blob, bytes));
  Table kinds = Table::fromDescription("kind:S");
  NewRow cat;
  cat.setText(kind, "cat");
  kinds.append(cat);
  EXPECT_TRUE(row.setView(pets, kinds));

  const int r = table.append(row);
  ASSERT_EQ(r, 0);
  for (const Row& read : {static_cast<const Row&>(row), table.row(r)}) {
    EXPECT_EQ(read.getInt(id), -5);
    EXPECT_EQ(read.getLong(big), INT64_MIN);
    EXPECT_EQ(read.getFloat(ratio), 0.25f);
    EXPECT_EQ(read.getDouble(score), 1e-300);
    EXPECT_EQ(read.getText(name), "Ada");
    EXPECT_EQ(read.getBytes(blob), bytes);
    const Table nested = read.getView(pets);
    ASSERT_EQ(nested.rowCount(), 1);
    EXPECT_EQ(nested.row(0).getText(kind), "cat");
  }

  Row stored = table.row(0);
  EXPECT_TRUE(stored.setText(name, std::string("Bea\0ignored", 11)));
  EXPECT_EQ(stored.getText(name), "Bea");
  EXPECT_TRUE(stored.setBytes(blob, "xyz", 2));
  EXPECT_EQ(stored.getBytes(blob), "xy");
}

TEST(TableApi, TypeMismatchesAndMissingRowsAreRefused) {
  Table table = Table::fromDescription("id:I,name:S");
  table.append(person("ann", 1));
  Row row = table.row(0);
  const Field nameAsInt("name", Type::kInt);
  EXPECT_FALSE(row.setInt(nameAsInt, 3));
  EXPECT_EQ(row.getInt(nameAsInt), 0);
  EXPECT_EQ(row.getText(name), "ann");
  EXPECT_FALSE(row.setText(id, "2"));   // id is an integer column
  EXPECT_FALSE(row.setText(big, "x"));  // a missing field of type L
  EXPECT_FALSE(row.setView(name, Table()));
  EXPECT_EQ(row.getView(name).rowCount(), 0);
  EXPECT_FALSE(row.has(big));

  // A missing field of the right type becomes a column.
  EXPECT_TRUE(row.setLong(big, 7));
  EXPECT_TRUE(row.has(big));
  EXPECT_EQ(table.fieldCount(), 3);

  for (int index : {-1, 1, 100}) {
    Row absent = table.row(index);
    EXPECT_FALSE(absent.exists());
    EXPECT_FALSE(absent.setInt(id, 1));
    EXPECT_EQ(absent.getInt(id), 0);
    EXPECT_EQ(absent.getText(name), "");
  }
  EXPECT_EQ(table.rowCount(), 1);
}

TEST(TableApi, RowChangesAreChecked) {
  Table table;
  for (const char* text : {"a", "b", "c"}) table.append(person(text, 0));
  EXPECT_TRUE(table.insert(1, person("x", 0), 2));
  EXPECT_EQ(namesOf(table),
            (std::vector<std::string>{"a", "x", "x", "b", "c"}));
  EXPECT_TRUE(table.remove(1, 2));
  EXPECT_TRUE(table.move(0, 3));
  EXPECT_EQ(namesOf(table), (std::vector<std::string>{"b", "c", "a"}));

  EXPECT_FALSE(table.insert(4, person("y", 0)));
  EXPECT_FALSE(table.insert(-1, person("y", 0)));
  EXPECT_FALSE(table.insert(0, person("y", 0), 0));
  EXPECT_FALSE(table.remove(2, 2));
  EXPECT_FALSE(table.remove(-1, 1));
  EXPECT_FALSE(table.remove(0, 0));
  EXPECT_FALSE(table.move(3, 0));
  EXPECT_FALSE(table.move(0, 4));
  EXPECT_EQ(namesOf(table), (std::vector<std::string>{"b", "c", "a"}));

  EXPECT_TRUE(table.addField(score));
  EXPECT_TRUE(table.addField(score));
  EXPECT_EQ(table.fieldCount(), 3);
  EXPECT_EQ(table.row(2).getDouble(score), 0.0);
}

TEST(TableApi, NewRowsAreIndependentCopies) {
  Table table;
  table.append(person("ann", 1));
  NewRow copy(table.row(0));
  copy.setText(name, "bob");
  EXPECT_EQ(table.row(0).getText(name), "ann");
  NewRow second(copy);
  second.setInt(id, 2);
  EXPECT_EQ(copy.getInt(id), 1);
  NewRow third;
  third = second;
  EXPECT_EQ(third.getText(name), "bob");
  EXPECT_EQ(third.getInt(id), 2);
  EXPECT_TRUE(third.exists());
}

TEST(TableApi, SearchesFindAndBisect) {
  Table table = Table::fromDescription("id:I,name:S");
  const int ids[] = {1, 3, 3, 3, 8};
  const char* names[] = {"z", "a", "B", "c", "a"};
  for (int k = 0; k < 5; ++k) table.append(person(names[k], ids[k]));

  NewRow key;
  key.setText(name, "b");
  EXPECT_EQ(table.find(key), 2);
  EXPECT_EQ(table.find(key, 3), -1);
  key.setText(name, "A");
  EXPECT_EQ(table.find(key, 2), 4);

  NewRow byId;
  byId.setInt(id, 3);
  EXPECT_EQ(table.lowerBound(byId), 1);  // (3, "") orders before (3, "a")
  int first = -1;
  EXPECT_EQ(table.countEqual(byId, &first), 3);
  EXPECT_EQ(first, 1);
  byId.setInt(id, 4);
  EXPECT_EQ(table.countEqual(byId, &first), 0);
  EXPECT_EQ(first, 4);
}

TEST(TableApi, WrapsEngineViews) {
  c4_ViewHandle view;
  Table table(view);
  table.append(person("ann", 1));
  EXPECT_EQ(view.rowCount(), 1);
  EXPECT_EQ(table.view().sequence(), view.sequence());
  int visited = 0;
  for (Row row : table) {
    EXPECT_EQ(row.index(), visited);
    ++visited;
  }
  EXPECT_EQ(visited, 1);
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
const int kScaleRows = 100000;  // the sanitizers slow every access
#else
const int kScaleRows = 1000000;
#endif

// A fixed linear congruential sequence for reproducible contents.
uint32_t nextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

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
TEST(TableApiScale, LargeTableBuildsPackedAndBisectsInLogarithmicSteps) {
  const int n = kScaleRows;
  Table table = Table::fromDescription("id:I,name:S,score:D");
  uint32_t state = 12345;
  int64_t textBytes = 0;
  std::vector<SortKey> keys;  // the values written, for sorting
  keys.reserve(static_cast<size_t>(n));
  NewRow row;
  for (int k = 0; k < n; ++k) {
    SortKey key{static_cast<int32_t>(nextRandom(state) % 1000),
                std::string(8, ' '), nextRandom(state) / 7.0, k};
    for (char& c : key.name)
      c = static_cast<char>('a' + nextRandom(state) % 26);
    textBytes += 9;
    row.setInt(id, key.id);
    row.setText(name, key.name);
    row.setDouble(score, key.score);
    ASSERT_EQ(table.append(row), k);
    keys.push_back(std::move(key));
  }
  ASSERT_EQ(table.rowCount(), n);

  // Packed columns: 16-bit ids (all below 1000), 64-bit scores, texts
  // back to back in one data column.
  c4_Sequence* seq = table.view().sequence();
  auto* ids = dynamic_cast<c4_FormatX*>(seq->handlerAt(0));
  auto* names = dynamic_cast<c4_FormatB*>(seq->handlerAt(1));
  auto* scores = dynamic_cast<c4_FormatX*>(seq->handlerAt(2));
  ASSERT_TRUE(ids && names && scores);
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
  std::vector<int> order;
  order.reserve(keys.size());
  for (const SortKey& key : keys) order.push_back(key.row);
  keys.clear();

  auto* sortedSeq = new ViewPermutedSeq(seq, std::move(order));
  const Table sorted{c4_ViewHandle(sortedSeq)};
  // Neighbours at varying strides (a third of all pairs).
  for (int k = 0; k + 1 < n; k += 1 + k % 5)
    ASSERT_LE(sortedSeq->compareRow(k, sorted.view().row(k + 1)), 0) << k;

  const int limit = log2Ceil(int64_t{n} + 1);
  for (int probe = 0; probe < 200; ++probe) {
    const NewRow key(table.row(static_cast<int>(nextRandom(state) % n)));
    sortedSeq->compares = 0;
    const int at = sorted.lowerBound(key);
    EXPECT_LE(sortedSeq->compares, limit);
    ASSERT_LT(at, n);
    EXPECT_EQ(sortedSeq->compareRow(at, key.cursor()), 0);
    if (at > 0) {
      EXPECT_LT(sortedSeq->compareRow(at - 1, key.cursor()), 0);
    }

    NewRow byId;
    byId.setInt(id, key.getInt(id));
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
