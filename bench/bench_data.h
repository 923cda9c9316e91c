// The benchmark data: a deterministic table of rows (id, name, score, grp),
// a small table of groups (grp, label), and the work lists derived from
// them (point lookups, rows to change, rows to insert, the row a lazy open
// reads, the bounds of a range query). The same row count always yields the
// same data, so both contenders, and the C++ and Tcl levels, work on identical
// rows.
//
// Rows are sorted by id: ids start at 1 and grow by 1 to 3 per row, names
// are 8 to 24 random ASCII letters, scores are doubles in [0, 1000), and
// grp is a random group number in [0, kGroupCount). The groups table has
// one row per group number, in order, with a random label of 8 to 24
// letters.

#ifndef BENCH_BENCH_DATA_H_
#define BENCH_BENCH_DATA_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// splitmix64: a small, fast generator whose output depends only on its seed.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in [0, bound); bound > 0.
  uint32_t below(uint32_t bound) {
    return static_cast<uint32_t>(next() % bound);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // 8 to 24 random letters of both cases.
  std::string name();

 private:
  uint64_t state_;
};

struct Row {
  int32_t id;
  std::string_view name;  // followed by a NUL in memory
  double score;
  int32_t grp;
};

// Distinct group numbers, and the rows of the groups table.
constexpr int kGroupCount = 1000;

// All rows of a benchmark table and the groups table, stored compactly (names
// in one arena, each with a terminating NUL) so that holding a million rows
// costs about 30 MB.
class RowData {
 public:
  static RowData generate(int rows);

  int size() const { return static_cast<int>(ids_.size()); }
  // The groups table's labels, one per group number.
  const std::vector<std::string>& labels() const { return labels_; }
  Row row(int i) const {
    return Row{ids_[i],
               std::string_view(names_.data() + nameStarts_[i],
                                nameStarts_[i + 1] - nameStarts_[i] - 1),
               scores_[i], groups_[i]};
  }

 private:
  std::vector<int32_t> ids_;
  std::vector<double> scores_;
  std::vector<int32_t> groups_;
  std::vector<uint32_t> nameStarts_;  // size() + 1 offsets into names_
  std::string names_;
  std::vector<std::string> labels_;
};

// The ids of count random rows (repeats possible), in lookup order.
constexpr int kLookupCount = 10000;
std::vector<int32_t> lookupIds(const RowData& data, int count = kLookupCount);
// The lookups through a key index.
constexpr int kKeyLookupCount = 100000;

// One insert of a row into a table being built: which row of the data,
// and the position it goes to among the rows inserted before it (for a
// table that keeps rows where they are put; keyed tables place it by id).
struct Insert {
  int row;
  int position;
};
// Every row of data once, in random order, each at a random position.
std::vector<Insert> inserts(const RowData& data);
// The rows inserted one by one.
constexpr int kInsertCount = 100000;

// A changed row: the row index, its id, and its new name and score.
struct Change {
  int row;
  int32_t id;
  std::string name;
  double score;
};
// 1% of the rows (at least one), distinct, in random order, with new values.
std::vector<Change> changes(const RowData& data);

// The row a lazy open reads: the middle one.
inline int probeRow(int rows) { return rows / 2; }

// The group numbers a range query selects: [kRangeLow, kRangeHigh], about
// a tenth of the rows.
constexpr int32_t kRangeLow = 250;
constexpr int32_t kRangeHigh = 349;

// The bytes of the large cell of row i in the file for the lazy-open test.
std::string bigCell(int i, size_t size);
constexpr size_t kBigCellSize = 64 * 1024;

}  // namespace bench

#endif  // BENCH_BENCH_DATA_H_
