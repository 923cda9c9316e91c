// c4_InlineOffsets: the running sums of a bytes column's inline lengths,
// read in place from the stored sizes or kept in memory.

#include "persist/formats/inline_offsets.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/check.h"
#include "core/col_of_ints.h"
#include "core/column_home.h"
#include "core/strategy.h"

namespace {

constexpr int kBlockRows = c4_InlineOffsets::kBlockRows;

// Lengths packed at 1, 2 or 4 bits fill bytes from the least significant
// bit (unsigned); lengths of 8 bits and more are signed, those of 16 and
// 32 bits in the datafile's byte order.

uint16_t swapped(uint16_t v) { return __builtin_bswap16(v); }
uint32_t swapped(uint32_t v) { return __builtin_bswap32(v); }
uint64_t swapped(uint64_t v) { return __builtin_bswap64(v); }

template <typename T, bool kSwap>
T loadItem(const uint8_t* bytes, int k) {
  T v;
  std::memcpy(&v, bytes + size_t(k) * sizeof(T), sizeof(T));
  return kSwap ? swapped(v) : v;
}

// The sum of the lengths packed in one byte.
template <int kBits>
unsigned fieldSum(unsigned byte) {
  unsigned sum = 0;
  for (int shift = 0; shift < 8; shift += kBits)
    sum += (byte >> shift) & ((1u << kBits) - 1);
  return sum;
}

// Decoders: count lengths from bytes that begin with the first one.

template <int kBits>
void decodePacked(const uint8_t* bytes, int count, int32_t* out) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  for (int k = 0; k < count; ++k) {
    out[k] = int32_t((bytes[k / kPerByte] >> ((k % kPerByte) * kBits)) & kMask);
  }
}

void decodeBytes(const uint8_t* bytes, int count, int32_t* out) {
  for (int k = 0; k < count; ++k) out[k] = int8_t(bytes[k]);
}

template <typename T, typename Signed, bool kSwap>
void decodeWide(const uint8_t* bytes, int count, int32_t* out) {
  for (int k = 0; k < count; ++k)
    out[k] = int32_t(Signed(loadItem<T, kSwap>(bytes, k)));
}

// Scanners: for `blocks` whole blocks of lengths in bytes, note the sum
// before each block in checkpoints and add the block's lengths to sum.
// False when a length is negative. Each block is summed in a narrow
// accumulator without a test per length, which compilers vectorize.

template <int kBits>
bool scanPacked(const uint8_t* bytes, int blocks, int64_t& sum,
                int32_t* checkpoints) {
  constexpr int kBlockBytes = kBlockRows * kBits / 8;
  for (int b = 0; b < blocks; ++b, bytes += kBlockBytes) {
    checkpoints[b] = int32_t(sum);
    unsigned block = 0;
    for (int k = 0; k < kBlockBytes; ++k) block += fieldSum<kBits>(bytes[k]);
    sum += block;
  }
  return true;
}

// Eight lengths at a time in a 64-bit word: the even and the odd bytes
// are added in 16-bit lanes (a block adds at most 8 * 255 per lane), and
// the sign bits are gathered for one test per block.
bool scanBytes(const uint8_t* bytes, int blocks, int64_t& sum,
               int32_t* checkpoints) {
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  constexpr uint64_t kSignBits = 0x8080808080808080ull;
  for (int b = 0; b < blocks; ++b, bytes += kBlockRows) {
    checkpoints[b] = int32_t(sum);
    uint64_t even = 0;
    uint64_t odd = 0;
    uint64_t bits = 0;
    for (int k = 0; k < kBlockRows / 8; ++k) {
      const uint64_t word = loadItem<uint64_t, false>(bytes, k);
      even += word & kLowBytes;
      odd += (word >> 8) & kLowBytes;
      bits |= word;
    }
    if ((bits & kSignBits) != 0) return false;
    // The four lanes hold at most 16 * 255 each: their sum fits a lane.
    sum += int64_t(((even + odd) * 0x0001000100010001ull) >> 48);
  }
  return true;
}

template <typename T, bool kSwap>
bool scanWide(const uint8_t* bytes, int blocks, int64_t& sum,
              int32_t* checkpoints) {
  constexpr int kBlockBytes = kBlockRows * int(sizeof(T));
  constexpr int kSignShift = 8 * int(sizeof(T)) - 1;
  for (int b = 0; b < blocks; ++b, bytes += kBlockBytes) {
    checkpoints[b] = int32_t(sum);
    uint64_t block = 0;
    T bits = 0;
    for (int k = 0; k < kBlockRows; ++k) {
      const T v = loadItem<T, kSwap>(bytes, k);
      block += v;
      bits |= v;
    }
    if ((bits >> kSignShift) != 0) return false;
    sum += int64_t(block);
  }
  return true;
}

bool flippedBytes(const c4_ColOfInts& column) {
  c4_ColumnHome* home = column.persist();
  c4_Strategy* strategy = home != nullptr ? home->strategy() : nullptr;
  return strategy != nullptr && strategy->bytesFlipped;
}

}  // namespace

c4_InlineOffsets::c4_InlineOffsets()
    : form_(Form::kSparse),
      rows_(0),
      total_(0),
      sizes_(nullptr),
      codec_{nullptr, nullptr},
      width_(0),
      lastRow_(-1),
      last_{0, 0} {}

c4_InlineOffsets::Codec c4_InlineOffsets::codecFor(int width, bool flipped) {
  switch (width) {
    case 1:
      return Codec{decodePacked<1>, scanPacked<1>};
    case 2:
      return Codec{decodePacked<2>, scanPacked<2>};
    case 4:
      return Codec{decodePacked<4>, scanPacked<4>};
    case 8:
      return Codec{decodeBytes, scanBytes};
    case 16:
      return flipped ? Codec{decodeWide<uint16_t, int16_t, true>,
                             scanWide<uint16_t, true>}
                     : Codec{decodeWide<uint16_t, int16_t, false>,
                             scanWide<uint16_t, false>};
    case 32:
      return flipped ? Codec{decodeWide<uint32_t, int32_t, true>,
                             scanWide<uint32_t, true>}
                     : Codec{decodeWide<uint32_t, int32_t, false>,
                             scanWide<uint32_t, false>};
    default:
      // Width 0 holds no lengths; wider ones are none of ours.
      return Codec{nullptr, nullptr};
  }
}

// --- Forms ---

void c4_InlineOffsets::forgetStored() {
  sizes_ = nullptr;
  codec_ = Codec{nullptr, nullptr};
  checkpoints_ = std::vector<int32_t>();
  scratch_ = c4_ByteBuf();
  lastRow_ = -1;
}

void c4_InlineOffsets::reset(int rows) {
  forgetStored();
  entries_ = std::vector<Entry>();
  sums_ = std::vector<int32_t>();
  form_ = Form::kSparse;
  rows_ = std::max(rows, 0);
  total_ = 0;
  DORVANE_ASSERT(endsHold());
}

bool c4_InlineOffsets::useStored(c4_ColOfInts& sizes, int rows, int total) {
  reset(rows);
  codec_ = codecFor(sizes.currentWidth(), flippedBytes(sizes));
  sizes_ = &sizes;
  width_ = sizes.currentWidth();
  if (codec_.decode != nullptr && rows > 0 && total > 0 && scanStored(total)) {
    form_ = Form::kStored;
    total_ = total;
    DORVANE_ASSERT(isSound());
    return true;
  }
  reset(rows);
  return false;
}

// Notes every block's checkpoint and checks the lengths: none negative,
// adding up to total. Whole blocks lying contiguously in the column are
// scanned in one go; any other block (the last, or one that straddles the
// column's gap) is decoded on its own.
bool c4_InlineOffsets::scanStored(int total) {
  const int blocks = ((rows_ - 1) >> kBlockBits) + 1;
  checkpoints_.resize(size_t(blocks));
  const int blockBytes = kBlockRows * width_ / 8;
  int64_t sum = 0;
  for (int block = 0; block < blocks;) {
    const int first = block << kBlockBits;
    const int from = int(int64_t(first) * width_ / 8);
    const int whole = std::min(sizes_->contiguousAt(from) / blockBytes,
                               (rows_ - first) >> kBlockBits);
    if (whole > 0) {
      if (!codec_.scan(sizes_->readPtr(from), whole, sum,
                       &checkpoints_[size_t(block)]))
        return false;
      block += whole;
    } else {
      checkpoints_[size_t(block)] = int32_t(sum);
      int32_t lengths[kBlockRows];
      const int count = std::min(kBlockRows, rows_ - first);
      if (!decodeBlock(first, count, lengths)) return false;
      for (int k = 0; k < count; ++k) {
        if (lengths[k] < 0) return false;
        sum += lengths[k];
      }
      ++block;
    }
    if (sum > total) return false;
  }
  return sum == total;
}

void c4_InlineOffsets::useVector(std::vector<int32_t> sums) {
  forgetStored();
  rows_ = std::max(int(sums.size()) - 1, 0);
  total_ = sums.empty() ? 0 : sums.back();
  sums_ = std::move(sums);
  form_ = Form::kVector;
  if (total_ == 0) reset(rows_);
  DORVANE_ASSERT(isSound());
}

void c4_InlineOffsets::materialize() {
  if (form_ == Form::kVector) return;
  std::vector<int32_t> sums(size_t(rows_) + 1, 0);
  if (form_ == Form::kStored) {
    int32_t lengths[kBlockRows];
    for (int first = 0; first < rows_; first += kBlockRows) {
      const int count = std::min(kBlockRows, rows_ - first);
      decodeBlock(first, count, lengths);  // checked by useStored
      int32_t at = checkpoints_[size_t(first >> kBlockBits)];
      for (int k = 0; k < count; ++k) {
        at += lengths[k];
        sums[size_t(first + k) + 1] = at;
      }
    }
  } else {
    // Each entry's end holds from its row on, up to the next entry.
    size_t next = 0;
    for (const Entry& entry : entries_) {
      std::fill(sums.begin() + long(next), sums.begin() + entry.row + 1,
                entry.start);
      next = size_t(entry.row) + 1;
    }
    std::fill(sums.begin() + long(next), sums.end(), total_);
  }
  forgetStored();
  entries_ = std::vector<Entry>();
  sums_ = std::move(sums);
  form_ = Form::kVector;
  DORVANE_ASSERT(endsHold());
}

void c4_InlineOffsets::leaveStored() {
  if (form_ != Form::kStored) return;
  std::vector<Entry> entries;
  if (!collectStored(entries)) {
    materialize();
    return;
  }
  forgetStored();
  entries_ = std::move(entries);
  form_ = Form::kSparse;
  DORVANE_ASSERT(endsHold());
}

// The rows' own pass over the sums is as long as the rows they add, so
// the check costs no more than the insert would.
void c4_InlineOffsets::leaveVector(int64_t nonEmpty, int64_t rows) {
  std::vector<Entry> entries;
  for (size_t i = 1; i < sums_.size(); ++i) {
    if (sums_[i] == sums_[i - 1]) continue;
    if (!sparseFits(entries.size() + size_t(nonEmpty) + 1, rows)) return;
    entries.push_back(Entry{int(i) - 1, sums_[i - 1], sums_[i] - sums_[i - 1]});
  }
  sums_ = std::vector<int32_t>();
  entries_ = std::move(entries);
  form_ = Form::kSparse;
  DORVANE_ASSERT(endsHold());
}

// Only blocks whose checkpoints differ hold bytes, so a column with few
// non-empty rows is read a block per non-empty row.
bool c4_InlineOffsets::collectStored(std::vector<Entry>& entries) {
  const size_t blocks = checkpoints_.size();
  int32_t lengths[kBlockRows];
  for (size_t block = 0; block < blocks; ++block) {
    const int32_t end = block + 1 < blocks ? checkpoints_[block + 1] : total_;
    if (end == checkpoints_[block]) continue;
    const int first = int(block) << kBlockBits;
    const int count = std::min(kBlockRows, rows_ - first);
    decodeBlock(first, count, lengths);  // checked by useStored
    int start = checkpoints_[block];
    for (int k = 0; k < count; ++k) {
      if (lengths[k] == 0) continue;
      if (!sparseFits(entries.size() + 1, rows_)) return false;
      entries.push_back(Entry{first + k, start, lengths[k]});
      start += lengths[k];
    }
  }
  return true;
}

bool c4_InlineOffsets::decodeBlock(int first, int count, int32_t* out) {
  const int from = int(int64_t(first) * width_ / 8);
  const int length = int((int64_t(count) * width_ + 7) / 8);
  const uint8_t* bytes = sizes_->readRange(from, length, scratch_);
  if (bytes == nullptr) {
    std::fill(out, out + count, 0);
    return false;
  }
  codec_.decode(bytes, count, out);
  return true;
}

int c4_InlineOffsets::blockSum(int first, int count) {
  int32_t lengths[kBlockRows];
  decodeBlock(first, count, lengths);
  int sum = 0;
  for (int k = 0; k < count; ++k) sum += lengths[k];
  return sum;
}

// --- Reading ---

c4_InlineOffsets::Span c4_InlineOffsets::span(int row) {
  switch (form_) {
    case Form::kSparse: {
      const size_t at = entryAt(row);
      if (at == entries_.size()) return Span{total_, 0};
      const Entry& entry = entries_[at];
      return Span{entry.start, entry.row == row ? entry.length : 0};
    }
    case Form::kVector: {
      const int start = sums_[size_t(row)];
      return Span{start, sums_[size_t(row) + 1] - start};
    }
    case Form::kStored:
      break;
  }
  if (row == lastRow_) return last_;
  int start;
  if (row == lastRow_ + 1 && lastRow_ >= 0) {
    start = last_.start + last_.length;
  } else {
    const int first = row & ~(kBlockRows - 1);
    start =
        checkpoints_[size_t(row >> kBlockBits)] + blockSum(first, row - first);
  }
  lastRow_ = row;
  last_ = Span{start, sizes_->getInt(row)};
  return last_;
}

int c4_InlineOffsets::startOf(int row) {
  return row >= rows_ ? total_ : span(row).start;
}

int c4_InlineOffsets::nextNonEmpty(int row) {
  if (row >= rows_ || total_ == 0) return rows_;
  row = std::max(row, 0);
  switch (form_) {
    case Form::kSparse: {
      const size_t at = entryAt(row);
      return at == entries_.size() ? rows_ : entries_[at].row;
    }
    case Form::kVector: {
      // The first sum after row's start that exceeds it ends the row.
      const auto end = std::upper_bound(sums_.begin() + row + 1, sums_.end(),
                                        sums_[size_t(row)]);
      return end == sums_.end() ? rows_ : int(end - sums_.begin()) - 1;
    }
    case Form::kStored:
      break;
  }
  const int start = span(row).start;
  int32_t lengths[kBlockRows];
  int block = row >> kBlockBits;
  int first = block << kBlockBits;
  int count = std::min(kBlockRows, rows_ - first);
  decodeBlock(first, count, lengths);
  for (int k = row - first; k < count; ++k) {
    if (lengths[k] != 0) return first + k;
  }
  // The rest of row's block is empty, so the next bytes lie in the block
  // before the first checkpoint beyond start (or in the last block).
  const auto later = std::upper_bound(checkpoints_.begin() + block + 1,
                                      checkpoints_.end(), start);
  if (later == checkpoints_.end() && total_ <= start) return rows_;
  const int found = int(later - checkpoints_.begin()) - 1;
  if (found <= block) return rows_;  // lengths that could not be read
  block = found;
  first = block << kBlockBits;
  count = std::min(kBlockRows, rows_ - first);
  decodeBlock(first, count, lengths);
  for (int k = 0; k < count; ++k) {
    if (lengths[k] != 0) return first + k;
  }
  return rows_;
}

// --- Sparse form ---

bool c4_InlineOffsets::sparseFits(size_t count, int64_t rows) {
  return int64_t(count) * 8 <= rows;
}

size_t c4_InlineOffsets::entryAt(int row) const {
  const auto at =
      std::lower_bound(entries_.begin(), entries_.end(), row,
                       [](const Entry& entry, int r) { return entry.row < r; });
  return size_t(at - entries_.begin());
}

void c4_InlineOffsets::insertSparse(int row, const Run* runs, size_t count,
                                    int rows, int64_t added) {
  const size_t at = entryAt(row);
  std::vector<Entry> opened;
  int next = row;
  int start = at < entries_.size() ? entries_[at].start : total_;
  for (const Run* it = runs; it != runs + count; ++it) {
    const Run& run = *it;
    if (run.count <= 0) continue;
    for (int k = 0; k < run.count && run.length > 0; ++k) {
      opened.push_back(Entry{next + k, start, run.length});
      start += run.length;
    }
    next += run.count;
  }
  for (size_t i = at; i < entries_.size(); ++i) {
    entries_[i].row += rows;
    entries_[i].start += int32_t(added);
  }
  entries_.insert(entries_.begin() + long(at), opened.begin(), opened.end());
  rows_ += rows;
  total_ += int32_t(added);
  DORVANE_ASSERT(endsHold());
}

c4_InlineOffsets::Span c4_InlineOffsets::removeSparse(int row, int count) {
  const size_t first = entryAt(row);
  const size_t last = entryAt(row + count);
  const int start = first < entries_.size() ? entries_[first].start : total_;
  const int end = last < entries_.size() ? entries_[last].start : total_;
  const int removed = end - start;
  for (size_t i = last; i < entries_.size(); ++i) {
    entries_[i].row -= count;
    entries_[i].start -= removed;
  }
  entries_.erase(entries_.begin() + long(first), entries_.begin() + long(last));
  rows_ -= count;
  total_ -= removed;
  DORVANE_ASSERT(endsHold());
  return Span{start, removed};
}

// As for the vector form, a change costs the entries after it, so
// writing near the end stays cheap.
void c4_InlineOffsets::changeSparse(int row, int diff) {
  size_t at = entryAt(row);
  if (at < entries_.size() && entries_[at].row == row) {
    entries_[at].length += diff;
    if (entries_[at].length == 0) {
      entries_.erase(entries_.begin() + long(at));
    } else {
      ++at;
    }
  } else {
    if (!sparseFits(entries_.size() + 1, rows_)) {
      materialize();
      changeLength(row, diff);
      return;
    }
    const int start = at < entries_.size() ? entries_[at].start : total_;
    entries_.insert(entries_.begin() + long(at), Entry{row, start, diff});
    ++at;
  }
  for (; at < entries_.size(); ++at) entries_[at].start += diff;
  total_ += diff;
  DORVANE_ASSERT(endsHold());
}

// Merges the changes into the entries in one pass; a row whose length
// drops to 0 leaves them.
void c4_InlineOffsets::applySparse(const std::vector<Change>& changes) {
  std::vector<Entry> merged;
  merged.reserve(entries_.size() + changes.size());
  size_t next = 0;
  int64_t start = 0;
  auto keep = [&](int row, int64_t length) {
    if (length != 0) merged.push_back(Entry{row, int(start), int(length)});
    start += length;
  };
  for (const Change& change : changes) {
    while (next < entries_.size() && entries_[next].row < change.row) {
      keep(entries_[next].row, entries_[next].length);
      ++next;
    }
    int64_t length = change.diff;
    if (next < entries_.size() && entries_[next].row == change.row)
      length += entries_[next++].length;
    keep(change.row, length);
  }
  for (; next < entries_.size(); ++next)
    keep(entries_[next].row, entries_[next].length);
  entries_ = std::move(merged);
  total_ = int(start);
  if (!sparseFits(entries_.size(), rows_)) materialize();
  DORVANE_ASSERT(endsHold());
}

// --- Changes ---

void c4_InlineOffsets::shiftFrom(size_t at, int64_t diff) {
  if (diff == 0) return;
  for (size_t i = at; i < sums_.size(); ++i) sums_[i] += int32_t(diff);
}

void c4_InlineOffsets::insertRows(int row, int length, int count) {
  const Run run{length, count};
  insertRuns(row, &run, 1);
}

void c4_InlineOffsets::insertRuns(int row, const std::vector<Run>& runs) {
  insertRuns(row, runs.data(), runs.size());
}

void c4_InlineOffsets::insertRuns(int row, const Run* runs, size_t count) {
  const Run* const end = runs + count;
  int64_t rows = 0;
  int64_t added = 0;
  int64_t nonEmpty = 0;
  for (const Run* it = runs; it != end; ++it) {
    const Run& run = *it;
    if (run.count <= 0) continue;
    rows += run.count;
    added += int64_t(run.length) * run.count;
    if (run.length > 0) nonEmpty += run.count;
  }
  if (rows == 0) return;
  leaveStored();
  if (form_ == Form::kVector && rows >= rows_)
    leaveVector(nonEmpty, rows_ + rows);
  if (form_ == Form::kSparse &&
      sparseFits(entries_.size() + size_t(nonEmpty), rows_ + rows)) {
    insertSparse(row, runs, count, int(rows), added);
    return;
  }
  materialize();
  size_t at = size_t(row) + 1;
  int64_t sum = sums_[size_t(row)];
  sums_.insert(sums_.begin() + long(at), size_t(rows), 0);
  for (const Run* it = runs; it != end; ++it) {
    for (int k = 0; k < it->count; ++k) {
      sum += it->length;
      sums_[at++] = int32_t(sum);
    }
  }
  shiftFrom(at, added);
  rows_ += int(rows);
  settleTotal(added);
}

c4_InlineOffsets::Span c4_InlineOffsets::removeRows(int row, int count) {
  if (count <= 0) return Span{0, 0};
  leaveStored();
  if (form_ == Form::kSparse) return removeSparse(row, count);
  const int start = sums_[size_t(row)];
  const int removed = sums_[size_t(row + count)] - start;
  const auto first = sums_.begin() + row + 1;
  sums_.erase(first, first + count);
  shiftFrom(size_t(row) + 1, -int64_t(removed));
  rows_ -= count;
  settleTotal(-int64_t(removed));
  return Span{start, removed};
}

void c4_InlineOffsets::extendTo(int rows) {
  if (rows <= rows_) return;
  leaveStored();
  if (form_ == Form::kVector) sums_.resize(size_t(rows) + 1, total_);
  rows_ = rows;
  DORVANE_ASSERT(endsHold());
}

void c4_InlineOffsets::changeLength(int row, int diff) {
  if (diff == 0) return;
  leaveStored();
  if (form_ == Form::kSparse) {
    changeSparse(row, diff);
    return;
  }
  shiftFrom(size_t(row) + 1, diff);
  settleTotal(diff);
}

void c4_InlineOffsets::applyChanges(const std::vector<Change>& changes) {
  int64_t sum = 0;
  bool any = false;
  for (const Change& change : changes) {
    sum += change.diff;
    any = any || change.diff != 0;
  }
  if (!any) return;
  leaveStored();
  if (form_ == Form::kSparse) {
    applySparse(changes);
    return;
  }
  // One pass: every sum after a changed row moves by the changes so far.
  int64_t diff = 0;
  size_t next = 0;
  for (size_t i = size_t(changes.front().row) + 1; i < sums_.size(); ++i) {
    while (next < changes.size() && size_t(changes[next].row) < i)
      diff += changes[next++].diff;
    sums_[i] += int32_t(diff);
  }
  settleTotal(sum);
}

void c4_InlineOffsets::settleTotal(int64_t diff) {
  total_ += int32_t(diff);
  if (total_ == 0) reset(rows_);
  DORVANE_ASSERT(endsHold());
}

// --- Checks ---

bool c4_InlineOffsets::endsHold() const {
  if (rows_ < 0 || total_ < 0) return false;
  switch (form_) {
    case Form::kSparse:
      if (entries_.empty()) return total_ == 0;
      return entries_.back().row < rows_ &&
             int64_t(entries_.back().start) + entries_.back().length == total_;
    case Form::kStored:
      return total_ > 0 && sizes_ != nullptr &&
             checkpoints_.size() == size_t(((rows_ - 1) >> kBlockBits) + 1);
    case Form::kVector:
      return sums_.size() == size_t(rows_) + 1 && sums_.front() == 0 &&
             sums_.back() == total_;
  }
  return false;
}

bool c4_InlineOffsets::isSound() const {
  if (!endsHold()) return false;
  switch (form_) {
    case Form::kSparse:
      return sparseIsSound();
    case Form::kStored:
      return storedIsSound();
    case Form::kVector:
      return vectorIsSound();
  }
  return false;
}

bool c4_InlineOffsets::sparseIsSound() const {
  int64_t sum = 0;
  int previous = -1;
  for (const Entry& entry : entries_) {
    if (entry.row <= previous || entry.length <= 0 || entry.start != sum)
      return false;
    previous = entry.row;
    sum += entry.length;
  }
  return sum == total_;
}

// The lengths were checked when the form was taken up; what can have gone
// wrong since is the sizes column's shape changing or the checkpoints
// drifting.
bool c4_InlineOffsets::storedIsSound() const {
  if (sizes_->rowCount() != rows_ || sizes_->currentWidth() != width_ ||
      checkpoints_.front() != 0)
    return false;
  return std::is_sorted(checkpoints_.begin(), checkpoints_.end()) &&
         checkpoints_.back() <= total_;
}

bool c4_InlineOffsets::vectorIsSound() const {
  return std::is_sorted(sums_.begin(), sums_.end());
}
