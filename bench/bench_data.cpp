// The deterministic benchmark data; see bench_data.h.

#include "bench_data.h"

#include <algorithm>
#include <numeric>

namespace bench {
namespace {

// One seed per stream, so that changing the size of one list never shifts
// the values of another.
constexpr uint64_t kRowSeed = 0x0D0E5EED0001ULL;
constexpr uint64_t kLookupSeed = 0x0D0E5EED0002ULL;
constexpr uint64_t kChangeSeed = 0x0D0E5EED0003ULL;
constexpr uint64_t kBigSeed = 0x0D0E5EED0004ULL;
constexpr uint64_t kGroupSeed = 0x0D0E5EED0005ULL;
constexpr uint64_t kLabelSeed = 0x0D0E5EED0006ULL;
constexpr uint64_t kInsertSeed = 0x0D0E5EED0007ULL;

// The array holds 52 letters plus the terminating NUL; name() indexes it with below(52), so the
// NUL is never picked.
constexpr char kLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

uint64_t Random::next() {
  // Each call advances the state by a fixed step and returns a mix of the new state, so the output
  // depends only on the seed and the number of calls.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::string Random::name() {
  // below(17) is 0 to 16, which gives a length of 8 to 24.
  std::string text(8 + below(17), ' ');
  for (char& c : text) c = kLetters[below(52)];
  return text;
}

RowData RowData::generate(int rows) {
  RowData data;
  data.ids_.reserve(rows);
  data.scores_.reserve(rows);
  data.groups_.reserve(rows);
  // This holds rows + 1 offsets. The leading 0 lets row(i) take the length as nameStarts_[i+1] -
  // nameStarts_[i] - 1, which drops the NUL.
  data.nameStarts_.reserve(rows + 1);
  // The reserve allows 17 bytes per row: the mean name length of 16 plus the NUL.
  data.names_.reserve(static_cast<size_t>(rows) * 17);
  Random random(kRowSeed);
  Random groups(kGroupSeed);
  int32_t id = 0;
  data.nameStarts_.push_back(0);
  for (int i = 0; i < rows; ++i) {
    // Each id exceeds the previous one by 1 to 3, so ids strictly increase and the rows come out
    // sorted by id.
    id += 1 + static_cast<int32_t>(random.below(3));
    data.ids_.push_back(id);
    data.names_ += random.name();
    data.names_ += '\0';
    data.nameStarts_.push_back(static_cast<uint32_t>(data.names_.size()));
    data.scores_.push_back(random.unit() * 1000.0);
    data.groups_.push_back(static_cast<int32_t>(groups.below(kGroupCount)));
  }
  Random labels(kLabelSeed);
  data.labels_.reserve(kGroupCount);
  for (int i = 0; i < kGroupCount; ++i) data.labels_.push_back(labels.name());
  return data;
}

std::vector<int32_t> lookupIds(const RowData& data, int count) {
  std::vector<int32_t> ids;
  // With no rows there is nothing to pick, and below(0) would divide by zero.
  if (data.size() == 0) return ids;
  ids.reserve(count);
  Random random(kLookupSeed);
  for (int i = 0; i < count; ++i)
    ids.push_back(data.row(random.below(data.size())).id);
  return ids;
}

std::vector<Change> changes(const RowData& data) {
  std::vector<Change> list;
  const int rows = data.size();
  if (rows == 0) return list;
  // For example, 250 rows give 2 changes and 50 rows give 1.
  const int count = std::max(1, rows / 100);
  // A partial Fisher-Yates shuffle picks count distinct rows.
  std::vector<int> order(rows);
  std::iota(order.begin(), order.end(), 0);
  Random random(kChangeSeed);
  list.reserve(count);
  for (int i = 0; i < count; ++i) {
    // This swaps slot i with a random slot in [i, rows), so order[0..i] are distinct rows.
    std::swap(order[i], order[i + random.below(rows - i)]);
    const int row = order[i];
    std::string name = random.name();
    list.push_back(
        Change{row, data.row(row).id, std::move(name), random.unit() * 1000.0});
  }
  return list;
}

std::vector<Insert> inserts(const RowData& data) {
  const int rows = data.size();
  std::vector<int> order(rows);
  std::iota(order.begin(), order.end(), 0);
  Random random(kInsertSeed);
  std::vector<Insert> list;
  list.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    std::swap(order[i], order[i + random.below(rows - i)]);
    // Before this insert, i rows are in the table, so a position in [0, i] spans from the front to
    // the end. Zero rows yield an empty list.
    list.push_back(Insert{order[i], static_cast<int>(random.below(i + 1))});
  }
  return list;
}

std::string bigCell(int i, size_t size) {
  std::string bytes(size, '\0');
  // Each cell has its own seed, so cell i is the same whether or not other cells are generated.
  Random random(kBigSeed + static_cast<uint64_t>(i));
  for (size_t at = 0; at < size; at += 8) {
    const uint64_t word = random.next();
    // Bytes are taken low byte first. A size that is not a multiple of 8 truncates the last word;
    // for example, size 10 uses 2 bytes of the second word.
    for (size_t k = 0; k < 8 && at + k < size; ++k)
      bytes[at + k] = static_cast<char>(word >> (8 * k));
  }
  return bytes;
}

}  // namespace bench
