// c4_FormatHome: what stored tables (c4_HandlerSeq) and their type formats
// need from the storage they belong to. The storage's persistence object,
// c4_Persist, implements it; a table outside any storage has no home.
//
// Beyond what every column needs (c4_ColumnHome: the strategy, the
// free-space bookkeeping while structure is loaded, commit-aside records),
// a home offers:
//   - its identity as a c4_Persist, which sequences report through
//     persistence();
//   - the automatic commit that a storage root runs when it is destroyed;
//   - the reader of a legacy datafile's structure stream;
//   - the register of the byte ranges of columns read from the datafile
//     that build objects or values (subview columns, bytes columns, memo
//     lists; see the claims below);
//   - the count of bytes that legacy columns have taken their values from.
//
// The root table owns its home and deletes it through the virtual
// destructor when it is destroyed.

#ifndef DORVANE_CORE_FORMAT_HOME_H_
#define DORVANE_CORE_FORMAT_HOME_H_

#include <cstdint>
#include <map>

#include "core/column_home.h"

class c4_ColumnData;
class c4_Persist;

class c4_FormatHome : public c4_ColumnHome {
 public:
  c4_FormatHome() = default;
  c4_FormatHome(const c4_FormatHome&) = delete;
  c4_FormatHome& operator=(const c4_FormatHome&) = delete;
  virtual ~c4_FormatHome();

  // The storage object itself; null for homes that are not a storage
  // (test homes).
  virtual c4_Persist* persist() = 0;

  // Commits the storage when automatic commit is on. Called by the root
  // table when it is destroyed while still the root of this storage.
  virtual void doAutoCommit() = 0;

  // --- The legacy structure stream (read only) ---

  // The next number of the stream; 0 once the stream has run dry.
  virtual int32_t fetchOldValue() = 0;
  // Reads a column location (size, then position when size > 0) from the
  // stream and gives it to column. False, leaving the column empty, when
  // the location is damaged or lies outside the datafile.
  virtual bool fetchOldLocation(c4_ColumnData& column) = 0;
  // True once a read of the stream found no more bytes or met a damaged
  // number: every later value is 0. Loops driven by counts read from the
  // stream stop on it.
  virtual bool legacyFailed() = 0;

  // --- Claimed structure columns ---

  // Some columns hold structure that builds further objects: a subview
  // column's bytes build subviews, a memo list's build memo columns; and
  // the bytes of a bytes column (data, sizes, memos) are values that walks,
  // copies and saves go through. A sound datafile never lets two columns
  // share bytes; a damaged one could point many such columns (or a
  // subview column nested inside its own subviews) at the same bytes and
  // so make the tree of subviews, or the values described, grow without
  // bound. Such a column therefore claims its bytes before it builds from
  // them and releases the claim when what it built is forgotten or its
  // bytes are replaced. A refused claim makes the column count as damaged:
  // it builds nothing.

  // Claims the whole byte range [position, position + size): false when
  // it overlaps a range already claimed. Exact positions alone would let
  // columns that point at the tails of one column (each tail a column of
  // its own) read the same bytes over and over, building subviews in
  // number the square of the datafile's size; with ranges, the bytes
  // behind what is built at any time are disjoint. A position below 0
  // names a commit-aside record, not bytes, and claims itself alone.
  bool claimStructureRange(int32_t position, int32_t size);
  void releaseStructureRange(int32_t position);

  // --- Values of legacy columns ---

  // A legacy datafile keeps each column's values in bytes of their own,
  // so all the values its columns hold add up to at most the file's size.
  // A damaged one can point hundreds of columns at the same bytes and so
  // describe far more values than it holds. A legacy column charges the
  // bytes it takes its values from when it first builds them, and counts
  // as damaged (no values) when the charge would take the total past the
  // file's size; a column returns its charge when it forgets what it
  // built or goes away.
  bool chargeLegacyBytes(int64_t bytes);
  void refundLegacyBytes(int64_t bytes);

 private:
  std::map<int64_t, int64_t> ranges_;  // claimed start -> end
  int64_t legacyBytes_ = 0;            // charged by legacy columns
};

#endif  // DORVANE_CORE_FORMAT_HOME_H_
