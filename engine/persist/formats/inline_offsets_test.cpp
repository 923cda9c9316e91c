// Tests for c4_InlineOffsets: lengths read in place from a sizes column at
// every width and byte order, in any order of rows, with the column's gap
// anywhere; unsound lengths refused; changes matching a model of lengths.

#include "persist/formats/inline_offsets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "core/byte_buf.h"
#include "core/col_of_ints.h"
#include "testing/column_test_home.h"

namespace {

uint32_t nextRandom(uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// A sizes column of the given lengths, written through the column's own
// accessors (so at the width and byte order it picks), in a home whose
// datafile is flipped or not.
class SizesFixture {
 public:
  explicit SizesFixture(bool flipped)
      : strategy_({}, false), home_(&strategy_) {
    strategy_.bytesFlipped = flipped;
    column_ = std::make_unique<c4_ColOfInts>(&home_, 4);
  }

  c4_ColOfInts& fill(const std::vector<int32_t>& lengths) {
    int32_t zero = 0;
    column_->insertItems(0, c4_ByteBuf(&zero, 4), int(lengths.size()));
    for (size_t i = 0; i < lengths.size(); ++i)
      column_->setInt(int(i), lengths[i]);
    return *column_;
  }

  c4_ColOfInts& column() { return *column_; }

 private:
  ColumnTestStrategy strategy_;
  ColumnTestHome home_;
  std::unique_ptr<c4_ColOfInts> column_;
};

int sumOf(const std::vector<int32_t>& lengths) {
  return std::accumulate(lengths.begin(), lengths.end(), 0);
}

// Every span agrees with the model, read in order, backwards and at
// random (the last row looked up is remembered, so the orders differ), and
// so does the next non-empty row from every row.
void expectSpans(c4_InlineOffsets& offsets, const std::vector<int32_t>& lengths,
                 const char* what) {
  ASSERT_EQ(offsets.rowCount(), int(lengths.size())) << what;
  ASSERT_EQ(offsets.total(), sumOf(lengths)) << what;
  std::vector<int> starts(lengths.size() + 1, 0);
  for (size_t i = 0; i < lengths.size(); ++i)
    starts[i + 1] = starts[i] + lengths[i];
  const int rows = int(lengths.size());
  std::vector<int> order;
  for (int row = 0; row < rows; ++row) order.push_back(row);
  for (int row = rows - 1; row >= 0; --row) order.push_back(row);
  uint32_t state = 7;
  for (int k = 0; k < rows; ++k)
    order.push_back(int(nextRandom(state) % uint32_t(rows)));
  for (int row : order) {
    const c4_InlineOffsets::Span span = offsets.span(row);
    ASSERT_EQ(span.start, starts[size_t(row)]) << what << " row " << row;
    ASSERT_EQ(span.length, lengths[size_t(row)]) << what << " row " << row;
  }
  EXPECT_EQ(offsets.startOf(rows), starts.back()) << what;
  int next = rows;
  for (int row = rows - 1; row >= 0; --row) {
    if (lengths[size_t(row)] != 0) next = row;
    ASSERT_EQ(offsets.nextNonEmpty(row), next) << what << " row " << row;
  }
  EXPECT_EQ(offsets.nextNonEmpty(rows), rows) << what;
}

std::vector<int32_t> randomLengths(int rows, int32_t most, uint32_t seed) {
  std::vector<int32_t> lengths(size_t(rows), 0);
  for (int32_t& length : lengths)
    length = int32_t(nextRandom(seed) % uint32_t(most + 1));
  lengths[size_t(rows) / 2] = most;  // sets the width
  return lengths;
}

}  // namespace

TEST(InlineOffsetsTest, StoredLengthsReadAtEveryWidthAndByteOrder) {
  const struct {
    int32_t most;  // the largest length, which sets the width
    int width;
  } widths[] = {{1, 1}, {3, 2}, {15, 4}, {100, 8}, {30000, 16}, {100000, 32}};
  const int rowCounts[] = {1, 63, 64, 65, 200, 9000};
  for (const auto& w : widths) {
    for (bool flipped : {false, true}) {
      for (int rows : rowCounts) {
        SizesFixture sizes(flipped);
        const std::vector<int32_t> lengths =
            randomLengths(rows, w.most, uint32_t(rows));
        c4_ColOfInts& column = sizes.fill(lengths);
        ASSERT_EQ(column.currentWidth(), w.width);
        c4_InlineOffsets offsets;
        ASSERT_TRUE(offsets.useStored(column, rows, sumOf(lengths)))
            << w.width << " bits, " << rows << " rows";
        EXPECT_TRUE(offsets.isStoredForm());
        expectSpans(offsets, lengths, "stored");
        offsets.materialize();
        EXPECT_FALSE(offsets.isStoredForm());
        expectSpans(offsets, lengths, "materialized");
      }
    }
  }
}

TEST(InlineOffsetsTest, StoredLengthsAcrossTheColumnsGap) {
  // An insert in the middle leaves the sizes column with a gap, so some
  // blocks of lengths do not lie contiguously.
  for (int32_t most : {100, 30000}) {
    SizesFixture sizes(false);
    std::vector<int32_t> lengths = randomLengths(9000, most, 3);
    c4_ColOfInts& column = sizes.fill(lengths);
    const int32_t value = most;
    column.insertItems(1001, c4_ByteBuf(&value, 4), 3);
    lengths.insert(lengths.begin() + 1001, 3, value);
    ASSERT_GT(column.slackBytes(), 0);
    c4_InlineOffsets offsets;
    ASSERT_TRUE(offsets.useStored(column, int(lengths.size()), sumOf(lengths)));
    expectSpans(offsets, lengths, "with a gap");
  }
}

TEST(InlineOffsetsTest, UnsoundStoredLengthsAreRefused) {
  const struct {
    const char* name;
    int32_t negative;  // stored at row 70, or 0 for none
    int totalDiff;     // the total claimed minus the true sum
  } cases[] = {
      {"negative at 8 bits", -1, 0},       {"negative at 16 bits", -300, 0},
      {"negative at 32 bits", -100000, 0}, {"total too small", 0, -1},
      {"total too large", 0, 1},
  };
  for (const auto& c : cases) {
    SizesFixture sizes(false);
    std::vector<int32_t> lengths = randomLengths(100, 50, 5);
    if (c.negative != 0) lengths[70] = c.negative;
    c4_ColOfInts& column = sizes.fill(lengths);
    c4_InlineOffsets offsets;
    const int total = std::max(sumOf(lengths) + c.totalDiff, 1);
    EXPECT_FALSE(offsets.useStored(column, 100, total)) << c.name;
    EXPECT_TRUE(offsets.isEmptyForm()) << c.name;
    EXPECT_EQ(offsets.rowCount(), 100) << c.name;
    EXPECT_EQ(offsets.total(), 0) << c.name;
  }
  // Width 0 holds no lengths at all.
  SizesFixture zero(false);
  c4_InlineOffsets offsets;
  EXPECT_FALSE(
      offsets.useStored(zero.fill(std::vector<int32_t>(10, 0)), 10, 5));
}

// A length for the model test: any, or mostly 0 when sparse (so that the
// sparse form holds out, and is left for a vector now and then).
int32_t modelLength(uint32_t& state, int32_t most, bool sparse) {
  const int32_t length = int32_t(nextRandom(state) % uint32_t(most));
  return sparse && nextRandom(state) % 12 != 0 ? 0 : length;
}

TEST(InlineOffsetsTest, ChangesMatchAModel) {
  for (int variant = 0; variant < 3; ++variant) {
    const bool startStored = variant == 1;
    const bool sparse = variant == 2;
    SizesFixture sizes(false);
    std::vector<int32_t> model =
        startStored ? randomLengths(300, 40, 11) : std::vector<int32_t>(300, 0);
    c4_InlineOffsets offsets;
    if (startStored) {
      ASSERT_TRUE(offsets.useStored(sizes.fill(model), 300, sumOf(model)));
    } else {
      offsets.reset(300);
    }
    uint32_t state = 99;
    int sparseSteps = 0;  // steps that ended in a sparse form holding rows
    for (int step = 0; step < 400; ++step) {
      const int rows = int(model.size());
      const int row = rows > 0 ? int(nextRandom(state) % uint32_t(rows)) : 0;
      switch (nextRandom(state) % 6) {
        case 0: {
          // One run, or several at once.
          const int runCount =
              step % 2 == 0 ? 1 : 1 + int(nextRandom(state) % 3);
          std::vector<c4_InlineOffsets::Run> runs;
          std::vector<int32_t> lengths;
          for (int r = 0; r < runCount; ++r) {
            const int length = modelLength(state, 3, sparse) * 7;
            const int count = int(nextRandom(state) % 4) + (runCount == 1);
            runs.push_back({length, count});
            lengths.insert(lengths.end(), size_t(count), length);
          }
          if (runCount == 1) {
            offsets.insertRows(row, runs[0].length, runs[0].count);
          } else {
            offsets.insertRuns(row, runs);
          }
          model.insert(model.begin() + row, lengths.begin(), lengths.end());
          break;
        }
        case 1: {
          if (rows == 0) break;
          const int count =
              std::min(rows - row, 1 + int(nextRandom(state) % 5));
          const int start =
              std::accumulate(model.begin(), model.begin() + row, 0);
          const int held = std::accumulate(model.begin() + row,
                                           model.begin() + row + count, 0);
          const c4_InlineOffsets::Span removed = offsets.removeRows(row, count);
          EXPECT_EQ(removed.length, held);
          if (held > 0) {
            EXPECT_EQ(removed.start, start);
          }
          model.erase(model.begin() + row, model.begin() + row + count);
          break;
        }
        case 2: {
          if (rows == 0) break;
          const int length = modelLength(state, 30, sparse);
          offsets.changeLength(row, length - model[size_t(row)]);
          model[size_t(row)] = length;
          break;
        }
        case 3: {
          std::vector<c4_InlineOffsets::Change> changes;
          for (int r = row; r < rows; r += 1 + int(nextRandom(state) % 40)) {
            const int length = modelLength(state, 20, sparse);
            changes.push_back({r, length - model[size_t(r)]});
            model[size_t(r)] = length;
          }
          if (!changes.empty()) offsets.applyChanges(changes);
          break;
        }
        case 4:
          offsets.extendTo(rows + 2);
          model.resize(size_t(rows) + 2, 0);
          break;
        default:
          // Everything emptied: the empty form comes back.
          if (step % 50 == 0) {
            for (int r = 0; r < rows; ++r) {
              offsets.changeLength(r, -model[size_t(r)]);
              model[size_t(r)] = 0;
            }
            EXPECT_TRUE(offsets.isEmptyForm());
          }
      }
      ASSERT_EQ(offsets.total(), sumOf(model)) << "step " << step;
      ASSERT_TRUE(offsets.isSound()) << "step " << step;
      if (step % 40 == 0) expectSpans(offsets, model, "on the way");
      if (offsets.isSparseForm() && !offsets.isEmptyForm()) ++sparseSteps;
      if (offsets.total() == 0) {
        EXPECT_TRUE(offsets.isEmptyForm());
      }
    }
    expectSpans(offsets, model, startStored ? "from stored" : "from empty");
    if (sparse) {
      EXPECT_GT(sparseSteps, 100);
    }
  }
}

TEST(InlineOffsetsTest, FewNonEmptyStoredRowsLeaveForTheSparseForm) {
  const struct {
    const char* name;
    std::vector<int> nonEmpty;  // rows of length 1 + row % 5; others 0
    bool sparse;                // whether leaveStored() ends sparse
  } cases[] = {
      {"last row only", {99999}, true},
      {"first and block edges", {0, 63, 64, 127, 50000}, true},
      {"one in four rows", {}, false},
  };
  for (const auto& c : cases) {
    const int rows = 100000;
    std::vector<int32_t> lengths(size_t(rows), 0);
    std::vector<int> nonEmpty = c.nonEmpty;
    if (nonEmpty.empty()) {
      for (int row = 3; row < rows; row += 4) nonEmpty.push_back(row);
    }
    for (int row : nonEmpty) lengths[size_t(row)] = 1 + row % 5;
    SizesFixture sizes(false);
    c4_InlineOffsets offsets;
    ASSERT_TRUE(offsets.useStored(sizes.fill(lengths), rows, sumOf(lengths)));
    EXPECT_EQ(offsets.nextNonEmpty(1),
              nonEmpty.front() >= 1 ? nonEmpty.front() : nonEmpty[1])
        << c.name;
    offsets.leaveStored();
    EXPECT_FALSE(offsets.isStoredForm()) << c.name;
    EXPECT_EQ(offsets.isSparseForm(), c.sparse) << c.name;
    expectSpans(offsets, lengths, c.name);
  }
}

// A vector of a few rows that takes at least as many rows again, leaving
// few non-empty, turns sparse: a view with one value grown by millions of
// empty rows keeps no sum per row. Fewer rows added, or rows that leave
// many non-empty, keep the vector.
TEST(InlineOffsetsTest, VectorGrownByManyEmptyRowsTurnsSparse) {
  const struct {
    const char* name;
    int length, count;  // the rows inserted at the end
    bool sparse;
  } cases[] = {
      {"many empty rows", 0, 1000, true},
      {"as many empty rows again", 0, 4, false},
      {"many rows that hold bytes", 2, 1000, false},
  };
  for (const auto& c : cases) {
    const std::vector<int32_t> start = {3, 0, 1, 4};
    c4_InlineOffsets offsets;
    std::vector<int32_t> sums = {0};
    for (int32_t length : start) sums.push_back(sums.back() + length);
    offsets.useVector(sums);
    ASSERT_FALSE(offsets.isSparseForm()) << c.name;
    offsets.insertRows(int(start.size()), c.length, c.count);
    EXPECT_EQ(offsets.isSparseForm(), c.sparse) << c.name;
    std::vector<int32_t> lengths = start;
    lengths.insert(lengths.end(), size_t(c.count), c.length);
    expectSpans(offsets, lengths, c.name);
    EXPECT_TRUE(offsets.isSound()) << c.name;
  }
}
