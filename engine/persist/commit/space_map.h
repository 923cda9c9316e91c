// c4_SpaceMap: the free space of a datafile, as a sorted array of 32-bit
// positions read in pairs [start, end), each pair a free block.
//
// Invariants:
//   - pair 0 is always (0, 0) and is never allocated from, so position 0
//     (the header) is never free;
//   - the last pair is (L, kTop): everything from L on is free; L is the
//     map's allocation limit, and the last pair is never used up;
//   - the pairs in between are the free blocks inside the datafile, in
//     ascending order, none empty and none touching another.
//
// occupy and release accept any range: occupy marks every free byte of the
// range as used and release frees every byte of it, whatever their state
// before, so a datafile whose columns overlap (a damaged one) can never get
// a used byte handed out again.
//
// isSound() checks all of this in one pass over the array; each change
// checks the entries around the blocks it touched.
//
// The array is kept short: when an operation leaves more than kCompactAt
// entries, the smallest free blocks are dropped (counted as used from then
// on), see compact().

#ifndef DORVANE_PERSIST_COMMIT_SPACE_MAP_H_
#define DORVANE_PERSIST_COMMIT_SPACE_MAP_H_

#include <cstddef>
#include <cstdint>
#include <vector>

class c4_SpaceMap {
 public:
  // The end of the last pair: no datafile reaches this position.
  static constexpr int32_t kTop = 0x7FFFFFFF;
  // Entry counts that start and end a compaction.
  static constexpr int kCompactAt = 7500;
  static constexpr int kCompactTo = 5000;

  // A map where everything from 1 on is free.
  c4_SpaceMap();

  // Everything from limit on is free; limit is clamped to [1, kTop - 1].
  void initialize(int32_t limit);

  // Takes len bytes from the first free block that holds them (first fit)
  // and returns their position, or -1 when len is not positive or no
  // block holds them (the datafile would reach 2 GiB).
  int32_t allocate(int32_t len);

  // Marks [pos, pos + len) as used. Ranges that are empty or start before
  // 1 are ignored, and so is the part of a range at or beyond kTop - 1.
  void occupy(int32_t pos, int32_t len);

  // Marks [pos, pos + len) as free, joining touching blocks. Same range
  // rules as occupy.
  void release(int32_t pos, int32_t len);

  // L: the start of the last pair.
  int32_t allocationLimit() const { return entries_[entries_.size() - 2]; }

  // The number of free blocks inside the datafile (all but the first and
  // the last pair), with their total size in bytes.
  int freeCounts(int64_t* bytes) const;

  // The raw entries, for checks and tests.
  const std::vector<int32_t>& entries() const { return entries_; }

  // Whether the invariants above hold.
  bool isSound() const { return entriesAreSound(entries_); }
  // Whether entries are those of a sound map.
  static bool entriesAreSound(const std::vector<int32_t>& entries);

 private:
  int blockCount() const { return int(entries_.size() / 2); }
  int32_t startOf(int block) const { return entries_[size_t(2 * block)]; }
  int32_t endOf(int block) const { return entries_[size_t(2 * block + 1)]; }
  // The first block whose end lies beyond pos (the last block at least).
  int firstEndingAfter(int64_t pos) const;
  // Replaces blocks [first, last) by the given pairs.
  void replaceBlocks(int first, int last, const std::vector<int32_t>& pairs);
  // Clips a range to [1, kTop - 1); false when nothing is left.
  static bool clip(int32_t pos, int32_t len, int32_t* from, int32_t* to);
  // Whether entries [from, to] (clipped to the array, pair 0 left out)
  // ascend strictly, and the last pair ends at kTop: the check after a
  // change that touched only the blocks there.
  bool soundBetween(int64_t from, int64_t to) const;
  void compact();
  void dropBlocksUpTo(int64_t size);

  std::vector<int32_t> entries_;
};

#endif  // DORVANE_PERSIST_COMMIT_SPACE_MAP_H_
