// Tests of c4_ValueBatch: runs added one by one and rows added in bulk
// give the same batch, and the bulk form is recognised.

#include "core/value_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Renders each run as its value followed by "x" and its count, such as "abcx1", so two batches
// compare as lists of strings.
std::vector<std::string> valuesOf(const c4_ValueBatch& batch) {
  std::vector<std::string> out;
  for (int run = 0; run < batch.runCount(); ++run) {
    const c4_ByteBuf value = batch.value(run);
    out.push_back(std::string(reinterpret_cast<const char*>(value.data()),
                              size_t(value.size())) +
                  "x" + std::to_string(batch.count(run)));
  }
  return out;
}

TEST(ValueBatchTest, RowsAddedInBulkMatchRunsAddedOneByOne) {
  const std::string bytes = "abcdefghij";
  // The sizes sum to 10 and take up all of "abcdefghij", including an empty value between "abc"
  // and "defgh".
  const int sizes[] = {3, 0, 5, 2};
  c4_ValueBatch single;
  c4_ValueBatch bulk;
  int at = 0;
  for (int size : sizes) {
    single.add(c4_ByteBuf(bytes.data() + at, size), 1);
    at += size;
  }
  bulk.addRows(bytes.data(), sizes, 4);
  // Reads from the start of the bytes again, so this adds three more rows: rowCount is 4 + 3 = 7,
  // and expandedSize is 10 + 6 = 16.
  bulk.addRows(bytes.data(), 2, 3);  // "ab", "cd", "ef"
  for (int k = 0; k < 3; ++k)
    single.add(c4_ByteBuf(bytes.data() + 2 * k, 2), 1);

  EXPECT_EQ(valuesOf(bulk), valuesOf(single));
  EXPECT_EQ(bulk.rowCount(), 7);
  EXPECT_EQ(bulk.expandedSize(), 16);
  EXPECT_TRUE(bulk.oneRowPerRun());
  const c4_ByteBuf all = bulk.allBytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.data()),
                        size_t(all.size())),
            "abcdefghijabcdef");
}

TEST(ValueBatchTest, RepeatsAndEmptyRunsAreNotOneRowPerRun) {
  c4_ValueBatch batch;
  batch.add(c4_ByteBuf("a", 1), 1);
  EXPECT_TRUE(batch.oneRowPerRun());
  batch.add(c4_ByteBuf("b", 1), 2);
  EXPECT_FALSE(batch.oneRowPerRun());
  batch.clear();
  // A run of count 0 followed by a run of count 2 gives 2 rows in 2 runs. Only the emptyRun_ flag
  // keeps oneRowPerRun false here.
  batch.add(c4_ByteBuf("a", 1), 0);
  batch.add(c4_ByteBuf("b", 1), 2);
  EXPECT_EQ(batch.rowCount(), batch.runCount());
  EXPECT_FALSE(batch.oneRowPerRun());
  batch.clear();
  // clear resets the flag and the bytes, so an empty batch counts as one row per run with no
  // bytes.
  EXPECT_TRUE(batch.oneRowPerRun());
  EXPECT_EQ(batch.allBytes().size(), 0);
}

}  // namespace
