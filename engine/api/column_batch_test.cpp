// Tests of bulk appends (View::appendColumns): they build exactly what
// appending row by row builds, down to the datafile's bytes; they add
// missing columns and fill the others with defaults; they refuse bad
// batches without changing anything; and views followed by derived views
// take the rows one at a time, notifying each change.

#include "dorvane/column_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/access.h"
#include "core/sequence.h"
#include "core/view_handle.h"
#include "dorvane/storage.h"
#include "dorvane/view.h"
#include "testing/scratch_file.h"
#include "testing/view_permuted_seq.h"

namespace dorvane {
namespace {

// These fields match kLayout's columns one for one. kSub is a nested view that no batch fills, so
// every appended row must leave it empty.
const Field kI("i", Type::kInt);
const Field kL("l", Type::kLong);
const Field kF("f", Type::kFloat);
const Field kD("d", Type::kDouble);
const Field kS("s", Type::kText);
const Field kB("b", Type::kBytes);
const Field kSub("sub", Type::kView);
const char* const kLayout = "t[i:I,l:L,f:F,d:D,s:S,b:B,sub[x:I]]";

// Rows whose values exercise every column: integers that need wider
// columns in later rows, texts that are empty, hold a NUL or are long
// enough to be kept out of line, bytes with NULs.
struct Columns {
  // With rows = 10000, i is k % 3 for the first half, then -k*1000 (k = 5000 gives -5000000), so
  // late rows need a wider column. l is 0 on every fifth row and k << 33 otherwise, which is
  // beyond 32 bits. k = 0 gets the text "\0cut", which is stored as the empty text. k = 11 stores
  // "row 11". k = 1 and k = 998 get a 5000-character run of one letter.
  explicit Columns(int rows) {
    for (int k = 0; k < rows; ++k) {
      i.push_back(k < rows / 2 ? k % 3 : -k * 1000);
      l.push_back(k % 5 == 0 ? 0 : int64_t{k} << 33);
      f.push_back(k * 0.5f);
      d.push_back(k % 4 == 0 ? 0.0 : 1.0 / k);
      std::string text = k % 7 == 0 ? "" : "row " + std::to_string(k);
      if (k % 11 == 0) text += std::string("\0cut", 4);
      if (k % 997 == 1) text = std::string(5000, 'a' + k % 26);
      texts.push_back(text);
      bytes.push_back(k % 3 == 0 ? "" : std::string("\0b\0", 3) + text);
    }
    // The views are taken only after the loop, because push_back on texts or bytes may move the
    // strings, and a view made earlier could then point at freed characters.
    s.assign(texts.begin(), texts.end());
    b.assign(bytes.begin(), bytes.end());
  }

  // Rows [first, first + count) as a batch.
  ColumnBatch slice(size_t first, size_t count) const {
    ColumnBatch batch;
    batch.add(kI, i.data() + first, count)
        .add(kL, l.data() + first, count)
        .add(kF, f.data() + first, count)
        .add(kD, d.data() + first, count)
        .add(kS, s.data() + first, count)
        .add(kB, b.data() + first, count);
    return batch;
  }

  // The same row's values set one by one, which is the reference that the bulk path must match.
  NewRow row(size_t k) const {
    NewRow row;
    EXPECT_TRUE(row.setInt(kI, i[k]).ok());
    EXPECT_TRUE(row.setLong(kL, l[k]).ok());
    EXPECT_TRUE(row.setFloat(kF, f[k]).ok());
    EXPECT_TRUE(row.setDouble(kD, d[k]).ok());
    EXPECT_TRUE(row.setText(kS, s[k]).ok());
    EXPECT_TRUE(row.setBytes(kB, b[k]).ok());
    return row;
  }

  std::vector<int32_t> i;
  std::vector<int64_t> l;
  std::vector<float> f;
  std::vector<double> d;
  std::vector<std::string> texts, bytes;
  std::vector<std::string_view> s, b;
};

// The text is compared only up to its first NUL, as a text is stored, while bytes are compared
// whole, NULs included.
void expectRow(const Row& row, const Columns& want, size_t k) {
  EXPECT_EQ(row.getInt(kI), want.i[k]);
  EXPECT_EQ(row.getLong(kL), want.l[k]);
  EXPECT_EQ(row.getFloat(kF), want.f[k]);
  EXPECT_EQ(row.getDouble(kD), want.d[k]);
  EXPECT_EQ(row.getText(kS), want.texts[k].substr(0, want.texts[k].find('\0')));
  EXPECT_EQ(row.getBytes(kB), want.bytes[k]);
  EXPECT_EQ(row.getView(kSub).rowCount(), 0);
}

// The same appends are run into two files. Two single rows come first, so bulk appends always land
// on a table that already has rows. Slices of 3001 start at rows 2, 3003, 6004 and 9005, and the
// last one holds 995 rows.
TEST(ColumnBatchTest, BulkAndRowByRowBuildTheSameDatafile) {
  const Columns data(10000);
  ScratchFile bulkFile, rowFile;
  for (bool bulk : {true, false}) {
    Storage db = Storage::open(bulk ? bulkFile.path() : rowFile.path(),
                               OpenMode::kReadWrite)
                     .value();
    View t = db.define(kLayout).value();
    // Two rows first, one at a time, then the rest.
    for (size_t k = 0; k < 2; ++k) ASSERT_TRUE(t.append(data.row(k)).ok());
    for (size_t k = 2; k < data.i.size();) {
      const size_t count = std::min<size_t>(3001, data.i.size() - k);
      if (bulk) {
        ASSERT_TRUE(t.appendColumns(data.slice(k, count)).ok());
      } else {
        for (size_t r = k; r < k + count; ++r)
          ASSERT_TRUE(t.append(data.row(r)).ok());
      }
      k += count;
    }
    ASSERT_TRUE(db.commit().ok());
  }
  EXPECT_EQ(bulkFile.read(), rowFile.read());

  const View t = Storage::open(bulkFile.path(), OpenMode::kReadOnly)
                     .value()
                     .view("t")
                     .value();
  ASSERT_EQ(t.rowCount(), 10000);
  // Row 0 has the NUL-led text and empty bytes, rows 1 and 998 the long texts, row 7 an empty
  // text, row 11 a cut text, row 5000 the first negative i, and row 9999 the last row.
  for (size_t k : {0, 1, 2, 7, 11, 998, 5000, 9999}) {
    SCOPED_TRACE(k);
    expectRow(t.row(int(k)), data, k);
  }
}

// The batch names only "d", which the view lacks, so it becomes a third column. The earlier row
// reads 0.0 from it, and the new rows read an empty name and age 0. An empty batch has 0 rows and
// returns ok without adding any.
TEST(ColumnBatchTest, MissingFieldsBecomeColumnsOthersGetDefaults) {
  View view = View::fromDescription("name:S,age:I").value();
  NewRow first;
  ASSERT_TRUE(first.setText(Field("name", Type::kText), "ann").ok());
  ASSERT_TRUE(view.append(first).ok());
  const std::vector<double> scores = {1.5, 2.5};
  ColumnBatch batch;
  batch.add(kD, scores);
  ASSERT_TRUE(view.appendColumns(batch).ok());
  ASSERT_EQ(view.rowCount(), 3);
  ASSERT_EQ(view.fieldCount(), 3);
  EXPECT_EQ(view.row(0).getDouble(kD), 0.0);
  EXPECT_EQ(view.row(2).getDouble(kD), 2.5);
  EXPECT_EQ(view.row(2).getText(Field("name", Type::kText)), "");
  EXPECT_EQ(view.row(1).getInt(Field("age", Type::kInt)), 0);
  EXPECT_TRUE(view.appendColumns(ColumnBatch()).ok());  // nothing to add
  EXPECT_EQ(view.rowCount(), 3);
}

// Each case starts from a fresh "s:S" view, and the unchanged row and field counts show that the
// batch was rejected before any column was added. The "a field twice" case passes "i" and "I" and
// expects them to count as the same field.
TEST(ColumnBatchTest, RefusedBatchesChangeNothing) {
  const std::vector<int32_t> two = {1, 2};
  const std::vector<int32_t> three = {1, 2, 3};
  const std::vector<std::string_view> texts = {"a", "b"};
  const struct {
    const char* name;
    ColumnBatch batch;
    StatusCode code;
  } cases[] = {
      {"ints for a text field", ColumnBatch().add(kS, two),
       StatusCode::kTypeMismatch},
      {"texts for a subview field", ColumnBatch().add(kSub, texts),
       StatusCode::kTypeMismatch},
      {"a column of another type",
       ColumnBatch().add(Field("s", Type::kBytes), texts),
       StatusCode::kTypeMismatch},
      {"lengths differ",
       ColumnBatch().add(kI, two).add(Field("j", Type::kInt), three),
       StatusCode::kInvalidArgument},
      {"a field twice",
       ColumnBatch().add(kI, two).add(Field("I", Type::kInt), two),
       StatusCode::kInvalidArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    View view = View::fromDescription("s:S").value();
    const Status status = view.appendColumns(c.batch);
    EXPECT_EQ(status.code(), c.code) << status.toString();
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_EQ(view.fieldCount(), 1);
  }
}

// Counts the changes delivered to it as a view derived from a table.
class CountingDependent : public ViewPermutedSeq {
 public:
  // The permutation is empty; the class only counts the change notes it receives.
  explicit CountingDependent(c4_Sequence* source)
      : ViewPermutedSeq(source, {}) {}
  void afterChange(c4_ChangeNote&) override { ++changes; }
  int changes = 0;
};

// With a dependent attached, the table no longer takes columns in batches, so each of the 50 rows
// is inserted alone and sends one change. The batch also brings l, f and d, which the view lacks,
// so they are added as columns.
TEST(ColumnBatchTest, ViewsWithDerivedViewsTakeRowsOneByOne) {
  const Columns data(50);
  View view = View::fromDescription("i:I,s:S,b:B,sub[x:I]").value();
  c4_Sequence* rows = internal::Access::rows(view);
  auto* dependent = new CountingDependent(rows);
  const c4_ViewHandle holder(dependent);
  rows->attachDependent(dependent);
  ColumnBatch batch = data.slice(0, 50);
  ASSERT_TRUE(view.appendColumns(batch).ok());
  rows->detachDependent(dependent);
  EXPECT_EQ(dependent->changes, 50);
  ASSERT_EQ(view.rowCount(), 50);
  for (size_t k : {0, 1, 11, 49}) {
    SCOPED_TRACE(k);
    expectRow(view.row(int(k)), data, k);
  }
}

}  // namespace
}  // namespace dorvane
