// c4_ColumnData: the bytes of one column, held in 4096-byte segments with
// one movable gap, loaded lazily from the datafile.
//
// Logical layout. The column's `size` bytes are laid out in a physical space
// of size + slack bytes: logical offset o lies at physical offset o when o is
// below the gap, and at o + slack otherwise. Physical offset p is byte
// p & 4095 of segment p >> 12. Inserting or removing bytes moves the gap to
// the place of change, so the bytes between the old and the new place of
// the gap move; an edit near the previous one moves at most about one
// segment.
//
// Invariants (checked by checkLayout()):
//   - once loaded, there are (physical size >> 12) + 1 segment slots; every
//     slot but the last holds a 4096-byte segment; the last holds the
//     remaining (physical size & 4095) bytes, and is empty when that is 0;
//   - after every insert and remove, slack < 4096;
//   - a segment may point into the strategy's read-only mapping of the
//     datafile: such a segment is never written and never freed; every
//     write first replaces it by a private copy (copy on write);
//   - the slot list is empty until the bytes are first needed.
//
// Location. `position` tells where the bytes are in the datafile: 0 means
// nowhere (memory only), a positive value is the offset of the first byte
// from the datafile's header, a negative value ~id names commit-aside
// difference id, whose bytes are assembled on first use: the column is
// made of zeros at its recorded size, then the storage rebuilds it from
// the record (c4_ColumnHome::applyAside), reading what it needs of the
// base bytes itself.
//
// Bytes read from a datafile are untrusted: readLocation() rejects ranges
// outside the datafile, loading never reads outside the strategy's file or
// mapping (bytes it cannot read are zero, and counted in the strategy's
// lostReads, which keeps them from being committed), and the range
// operations refuse offsets outside the column.
//
// A column belongs to one view and is used by one thread at a time.

#ifndef DORVANE_CORE_COLUMN_DATA_H_
#define DORVANE_CORE_COLUMN_DATA_H_

#include <cstdint>

#include "core/element_array.h"

class c4_ByteBuf;
class c4_ColumnHome;
class c4_Strategy;
class c4_VarintReader;

class c4_ColumnData {
 public:
  static constexpr int kSegmentBits = 12;
  static constexpr int kSegmentSize = 1 << kSegmentBits;  // 4096
  static constexpr int kSegmentMask = kSegmentSize - 1;
  // Largest column: leaves room for the slack and a spare segment within
  // the range of int, so no offset arithmetic can overflow.
  static constexpr int kMaxSize = 0x7FFFFFFF - 2 * kSegmentSize;

  // An empty column in memory (position 0, clean). `persist` is the
  // storage the column belongs to, or null.
  explicit c4_ColumnData(c4_ColumnHome* persist);
  virtual ~c4_ColumnData();

  c4_ColumnData(const c4_ColumnData&) = delete;
  c4_ColumnData& operator=(const c4_ColumnData&) = delete;

  // --- Location ---

  // Forgets all segments and takes the new location; the column becomes
  // dirty exactly when position is 0. A negative size counts as 0.
  void setLocation(int position, int size);

  // Reads the location (size, then position when size > 0) from a cursor in
  // the structure section and marks a positive range as used in the
  // datafile. The column becomes clean. Returns false, and leaves the column
  // empty, when the cursor fails, the size is negative, or a positive size
  // has position 0 or a range reaching outside the datafile.
  bool readLocation(c4_VarintReader& cursor);
  // The same for a location already decoded (size, position).
  bool useLocation(int position, int size);

  // The column's bytes were stored where position names (a commit-aside
  // record): it takes that position and becomes clean, keeping the bytes
  // it holds in memory.
  void keepAs(int position);

  int columnSize() const { return size_; }
  int filePosition() const { return position_; }
  bool isDirty() const { return dirty_; }
  c4_ColumnHome* persist() const { return persist_; }

  // The location lies in the datafile (position > 1) and the storage's
  // strategy has a mapped region, so loading takes segments from it.
  bool isMapped() const;

  // --- Byte access (offsets are logical, 0 <= offset < columnSize()) ---

  // Address of the byte at offset; loads the segments first if needed.
  // Valid until the column changes.
  const uint8_t* readPtr(int offset) {
    ensureLoaded();
    const int p = physical(offset);
    return segmentAt(p >> kSegmentBits) + (p & kSegmentMask);
  }

  // As readPtr, for writing: marks the column dirty and first replaces a
  // segment that lies in the mapping by a private copy.
  uint8_t* writablePtr(int offset);

  // How many bytes from offset lie contiguously in one segment and on one
  // side of the gap (0 at or beyond the end).
  int contiguousAt(int offset);
  // How many bytes from offset, up to limit, lie one after another in
  // memory, also across segments that follow one another there (as the
  // segments of an unchanged column borrowed from the mapping do). For
  // reading only: writes go segment by segment (contiguousAt).
  int adjacentAt(int offset, int limit);

  // Address of [offset, offset + length). When the range is contiguous and
  // forceCopy is false, the address points into the column; otherwise the
  // bytes are copied into `buffer` and its address is returned. Null when
  // the range does not lie within the column.
  const uint8_t* readRange(int offset, int length, c4_ByteBuf& buffer,
                           bool forceCopy = false);

  // Overwrites bytes in place. False (nothing written) when the range does
  // not lie within the column. The source must not overlap the target
  // range within this column.
  bool writeRange(int offset, const c4_ByteBuf& bytes);

  // --- Changes ---

  // Opens count bytes at offset: zero when zeroFill is set, otherwise of
  // unspecified content until written. False (nothing changed) when offset
  // is outside [0, columnSize()] or the column would exceed kMaxSize.
  // When memory for the new segments runs out, std::bad_alloc leaves the
  // bytes as they were (the gap may have moved).
  bool insertBytes(int offset, int count, bool zeroFill);

  // Removes count bytes at offset. False (nothing changed) when the range
  // does not lie within the column.
  bool removeBytes(int offset, int count);

  // Makes the bytes contiguous to the end: slack becomes 0.
  void closeGap();

  // Drops the column's hold on its segments. A clean column frees its
  // segments and empties its slot list (they are loaded again on next use);
  // a column of size 0 also forgets its position. A dirty column keeps its
  // bytes, which exist nowhere else, but replaces every segment that still
  // lies in the mapping by a private copy. Either way the column no longer
  // refers to the mapping, which may then be replaced.
  void releaseSegments();

  // Writes all bytes in order at filePosition through the strategy, in
  // pieces of at most one segment, stopping after the first write that the
  // strategy reports as failed.
  void saveTo(c4_Strategy& strategy, int filePosition);

  // --- Layout inspection, for checks and tests ---

  int gapOffset() const { return gap_; }
  int slackBytes() const { return slack_; }
  bool isLoaded() const { return segments_.count() > 0; }
  int slotCount() const { return segments_.count(); }
  bool slotIsEmpty(int slot) const { return segmentAt(slot) == nullptr; }
  bool slotIsMapped(int slot) const { return borrowed(segmentAt(slot)); }
  // True when the invariants above hold (vacuously when not loaded).
  bool checkLayout() const;

 protected:
  void ensureLoaded() {
    if (segments_.count() == 0) loadSegments();
  }

 private:
  int physical(int offset) const {
    return offset < gap_ ? offset : offset + slack_;
  }
  int physicalSize() const { return size_ + slack_; }
  int lastSlot() const { return segments_.count() - 1; }
  int slotLength(int slot) const;
  uint8_t* segmentAt(int slot) const {
    return static_cast<uint8_t*>(segments_.elementAt(slot));
  }
  // A borrowed segment lies in the mapping; an owned one was allocated here.
  bool borrowed(const uint8_t* segment) const;
  bool owns(const uint8_t* segment) const {
    return segment != nullptr && !borrowed(segment);
  }
  int datafileLimit() const;

  // Loading and releasing.
  void loadSegments();
  void loadSegment(int slot, int length, int position, c4_Strategy* strategy);
  void freeSegment(int slot);
  void freeAllSegments();

  // Physical byte moves, piece by piece within segment boundaries.
  uint8_t* writableSegment(int slot);
  void copyPhysical(int to, int from, int length);
  void fillPhysical(int at, int length, uint8_t value);

  // Gap mechanics.
  void moveGap(int offset);
  void growGap(int count);
  void insertSegments(int slot, int n);
  void removeSlots(int first, int n);
  void shrinkGap();
  void dropSegmentsInsideGap();
  void dropTrailingGapSegment();
  void pullTailIntoGapSegment();
  void trimTail();

  c4_ColumnHome* persist_;
  c4_PointerList segments_;  // uint8_t* per slot; null for an empty slot
  int position_;
  int size_;
  int gap_;    // logical offset of the gap
  int slack_;  // length of the gap
  bool dirty_;
  // Address range of the mapping the segments were loaded from: segments
  // inside it are borrowed, all others are owned.
  uintptr_t mapLow_;
  uintptr_t mapHigh_;
};

#endif  // DORVANE_CORE_COLUMN_DATA_H_
