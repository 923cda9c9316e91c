// c4_Strategy: the byte-level access path to one datafile image.
//
// A strategy reads and writes bytes at positions relative to the first byte
// of a datafile (its base offset within whatever lies beneath), reports the
// size of what lies beneath and can offer the bytes as a read-only memory
// mapping. Columns read their bytes through it; the storage layer makes
// the working strategies and locates a datafile in one (c4_EndScan::locate
// in persist/records/end_scan.h).
//
// The base class is an in-memory strategy that holds nothing: every transfer
// fails. c4_FileStrategy and c4_StreamStrategy are the working strategies.
//
// Invariants kept by every strategy:
//  - the mapped region, when there is one, covers absolute positions
//    [0, mapLength) of what lies beneath; mapStart is its byte at baseOffset
//    and dataSize = mapLength - baseOffset. When the base lies outside the
//    region, mapStart is null and dataSize 0 (nothing of the datafile is
//    mapped). Derived strategies install their region with
//    setMappedRegion; a window set directly through mapStart and dataSize
//    is shifted by setBase as far as it reaches, and dropped beyond;
//  - mapped bytes are never written through: all writes use dataWrite;
//  - rootPos and rootLen are -1 until c4_EndScan::locate has found a datafile;
//    rootLen stays -1 for a legacy datafile.
//
// Strategies are used by one thread at a time; there is no locking.

#ifndef DORVANE_CORE_STRATEGY_H_
#define DORVANE_CORE_STRATEGY_H_

#include <cstdint>

class c4_Strategy {
 public:
  // An empty strategy: not mapped, base 0, no root found yet.
  c4_Strategy();
  virtual ~c4_Strategy();

  c4_Strategy(const c4_Strategy&) = delete;
  c4_Strategy& operator=(const c4_Strategy&) = delete;

  // True when the strategy has something to read from or write to.
  virtual bool isValid() const;

  // Reads up to len bytes at the base-relative position pos into buf.
  // Returns the number of bytes read, or -1 when the transfer failed.
  // A result below len is a short read.
  virtual int dataRead(int pos, void* buf, int len);

  // Writes len bytes at the base-relative position pos. Problems are
  // recorded in `failure`, never returned.
  virtual void dataWrite(int pos, const void* buf, int len);

  // Ends a series of writes (flush). A positive limit is the new size of
  // the datafile; file strategies then refresh their mapping.
  virtual void dataCommit(int limit);

  // Waits until everything flushed so far is on stable storage; a failure
  // is recorded in `failure`. Strategies with no stable storage beneath
  // them (memory, streams) have nothing to wait for and succeed.
  virtual void dataSync();

  // Cuts what lies beneath back to size bytes (an absolute position) when
  // it is longer, dropping writes not yet flushed: undoes the growth of a
  // commit that failed. Strategies that cannot shorten do nothing.
  virtual void dataShorten(int size);

  // The operating-system error code (an errno value) behind `failure`, or
  // 0 when it holds none: no failure, an unknown cause, or a count of
  // failed transfers.
  virtual int systemError() const;

  // Drops the mapping and, where supported, maps the whole file again.
  virtual void resetFileMapping();

  // Size of what lies beneath (for files: the whole file, not relative to
  // the base). -1 on error. Asks what lies beneath each time, so that it
  // also sees growth by other writers.
  virtual int fileSize();

  // The size fileSize() would report, as far as this strategy knows it
  // from the last fileSize() and its own writes since; asks what lies
  // beneath only when it knows nothing. For checks made many times in a
  // row (every column location of a datafile being loaded), which must
  // not cost a system call each.
  virtual int knownFileSize();

  // 1 for the base and stream strategies, 0 for file strategies. Nothing
  // in the engine consults it.
  virtual int strategyFlag();

  // Moves the base offset; the mapping window moves with it.
  void setBase(int newBase);

  // True when some of the datafile's bytes are available through mapStart.
  bool isMapped() const { return mapStart != nullptr; }

  // Address of the mapped bytes [pos, pos + len) (base-relative), or null
  // when not mapped or when any part of the range lies outside the
  // mapping. Every read straight from the mapping goes through here.
  const uint8_t* mappedRange(int pos, int len) const;

  // The datafile's stored multi-byte values are in the opposite byte order
  // from the running machine.
  bool bytesFlipped;
  // 0 = no I/O error; non-zero after a failed transfer (an error code from
  // the file, or a count of failed transfers). Cleared by each commit.
  int failure;
  // When mapped: address of the byte at the base offset; else null.
  const uint8_t* mapStart;
  // Number of mapped bytes available from mapStart.
  int dataSize;
  // Offset of the datafile's first byte within the underlying file.
  int baseOffset;
  // Position and length of the structure section found by
  // c4_EndScan::locate.
  int rootPos;
  int rootLen;
  // Reads of bytes inside the datafile that failed or came up short since
  // the datafile was last located (c4_EndScan::locate with end >= 0, at opening
  // and at rollback). What was loaded from them is incomplete, so that writes
  // derived from it would lose data: file strategies refuse every write
  // while this is not 0.
  int lostReads;

 protected:
  // Installs (origin non-null) or removes (origin null) the mapped region
  // [origin, origin + length) of absolute positions and places the window.
  void setMappedRegion(const uint8_t* origin, int length);
  const uint8_t* mappedOrigin() const { return mapOrigin_; }
  int mappedLength() const { return mapLength_; }

 private:
  // Recomputes mapStart and dataSize from the region and baseOffset.
  void placeMapWindow();
  // The window lies where the invariants above put it; checked by every
  // read from the mapping.
  bool windowIsSound() const;

  const uint8_t* mapOrigin_;
  int mapLength_;
};

#endif  // DORVANE_CORE_STRATEGY_H_
