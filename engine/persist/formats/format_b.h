// c4_FormatB: the bytes format (type B), also the storage of strings
// (c4_FormatS). Values of all rows lie back to back in one data column;
// large values move out of line into a column of their own (a memo) when
// committed.
//
// Columns, in the order their locations appear in structure:
//   data      the inline values of all rows, concatenated in row order;
//   sizes     each row's inline length (integer column; only written when
//             data is not empty);
//   memoList  for each memo in ascending row order: the number of rows
//             passed since the previous memo (or row 0), then the memo
//             column's location.
//
// In memory:
//   offsets   where each row's inline value lies in data
//             (inline_offsets.h): read in place from sizes after loading,
//             running sums in memory from the first change of lengths on,
//             nothing while every inline value is empty.
//   pending   new inline values not yet merged into data
//             (pending_values.h). A write to one of the last kDirectRows
//             rows goes straight into data; any other waits here, and all
//             are merged in one pass over data and offsets: before a
//             commit, before rows are inserted or removed at or before a
//             row with a pending value, and once they are many (kMergeRows
//             and an eighth of the rows) or large (kMergeBytes and an
//             eighth of data). A run of k writes at random rows thus costs
//             O(k) plus one pass per merge.
//   memos     the rows that hold their value out of line (format_memos.h).
//   recalc    set by every change: sizes and memoList must be rebuilt at
//             the next commit. A commit's second pass repeats its first
//             (c4_FormatWalk::repeatingPass) and reuses what that rebuilt.
//
// Invariants: offsets covers rows rows and adds up to data's size. A row's
// value is its memo when it has one, else its pending value when it has
// one, else its inline bytes in data; a row with a memo has no pending
// value. pendingGrowth is the sum, over the pending values, of their size
// minus the inline length each replaces, and data's size plus
// max(pendingGrowth, 0) stays within c4_ColumnData::kMaxSize, so a merge
// never needs a column larger than one write could have made. Every
// change checks the parts of this that cost O(1) (isSound); loading the
// offsets and rebuilding the sizes check the offsets throughout, and a
// merge checks pendingGrowth against the values it merges.
//
// Memo rule: a value longer than 10000 bytes always goes out of line, one
// of at most 100 bytes never; in between when it is longer than
// 1000000 / (rows + 1).
//
// Damaged stored columns have defined outcomes: sizes that do not add up
// to data's size (or give no width, or a negative length) make every
// inline value empty; a memo list is read up to its first damaged entry
// (a number that fails, a row out of order or beyond the table, a
// location outside the datafile, or a memo whose bytes another column
// claims), and rows after that keep their inline values; a memo list whose
// bytes overlap those another column claims is ignored; data or sizes
// whose bytes overlap those another column claims make every inline value
// empty. Claims (format_home.h): a sound datafile never lets two columns
// share bytes, but a damaged one could point many bytes columns, memo
// lists or memos at the same bytes and so describe values many times the
// datafile's size, which every walk, copy and save would go through. So
// the data, sizes, memo list and memo columns read from structure claim
// their byte ranges at the home as they are read, and give the claims
// back when the column is defined anew or goes away. (Integer columns need
// no claim: what they describe is bounded by their row counts, not their
// bytes.) Legacy layouts: a string column with fewer strings
// than rows reads as all empty, strings beyond the last row are dropped;
// memo lengths or positions without a usable width give no memos; legacy
// columns whose values would add up to more than the datafile holds
// (columns pointing at each other's bytes) are damaged from the first one
// to cross that line, and read as empty.
//
// Loading is lazy: opening a storage touches none of these columns.
// Offsets are set up, and legacy layouts converted, on first use. The
// memo list is claimed at the home while the structure loads, so that
// which column owns a shared list does not depend on the order of use, but
// its memos are read on first use of the column or at the next commit,
// whichever comes first; a storage that keeps a free-space map (open mode
// 1) reads them while the structure loads instead, since every memo column
// must be known as used before a commit allocates space. Reading a memo
// list costs a few bytes per memo (format_memos.h).

#ifndef DORVANE_PERSIST_FORMATS_FORMAT_B_H_
#define DORVANE_PERSIST_FORMATS_FORMAT_B_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/byte_buf.h"
#include "core/col_of_ints.h"
#include "core/column_data.h"
#include "persist/formats/format_handler.h"
#include "persist/formats/format_memos.h"
#include "persist/formats/inline_offsets.h"
#include "persist/formats/pending_values.h"

class c4_FormatB : public c4_FormatHandler {
 public:
  static constexpr int kMemoAlways = 10000;  // longer: always a memo
  static constexpr int kMemoNever = 100;     // at most: never a memo
  // Writes to this many rows at the end go straight into data.
  static constexpr int kDirectRows = 32;
  // Pending values are merged once there are this many and they are an
  // eighth of the rows, or they hold this many bytes and an eighth of
  // data's size.
  static constexpr int kMergeRows = 4096;
  static constexpr int kMergeBytes = 1 << 20;

  c4_FormatB(const c4_Prop& prop, c4_HandlerSeq& owner);
  ~c4_FormatB() override;

  void defineFrom(int rows, c4_VarintReader* cursor) override;
  void commitTo(c4_FormatWalk& walk) override;
  void defineLegacy(char typeCode, c4_FormatHome& home) override;

  int valueSize(int row) override;
  // A value that lies within one segment (or waits to be merged) is
  // handed out by address; one that crosses segments is gathered into one
  // of two scratch buffers used in turn, so two values read one after the
  // other both stay valid.
  const void* getItem(int row, int& length) override;
  void setItem(int row, const c4_ByteBuf& bytes) override;
  void insertValues(int row, const c4_ByteBuf& bytes, int count) override;
  // Whether the value fits: a memo column of its own, or data with the
  // room the invariants leave it (see above).
  bool canSetItem(int row, const c4_ByteBuf& bytes) override;
  bool canInsertValues(const c4_ByteBuf& bytes, int count) override;
  // Opens room in data for all the batch's rows at once; when data cannot
  // grow that far, each run goes in on its own.
  void insertBatch(int row, const c4_ValueBatch& batch) override;
  void removeValues(int row, int count) override;
  // An empty value runs up to the next row with inline bytes or a memo
  // (all rows from row on while every value is empty); any value runs
  // one row while values wait to be merged.
  int fetchRun(int row, int count, c4_ByteBuf& buf) override;
  // The row's memo; without one, data (create false) or a new memo made
  // from the row's value, which refers to the value's bytes in the
  // datafile when data is unchanged since it was loaded.
  c4_ColumnData* memoColumn(int row, bool create) override;
  void releaseMapping() override;

  // Whether a value of length bytes goes out of line in a table of rows.
  static bool wantsMemo(int length, int rows);

  // Inspection, for commits and tests. dataColumn() merges the pending
  // values first; memoCount() reads the memo list when not yet read.
  c4_ColumnData& dataColumn();
  c4_ColOfInts& sizesColumn() { return sizes_; }
  c4_ColumnData& memoListColumn() { return memoList_; }
  int memoCount();
  bool memoListRead() const { return memosRead_; }
  int pendingCount() const { return pending_.count(); }
  bool needsRecalc() const { return recalc_; }
  // Whether the offsets are kept for the non-empty rows only.
  bool offsetsAreSparse() const { return offsets_.isSparseForm(); }
  // The invariants that cost O(1) to check: the offsets (once set up)
  // cover the rows and add up to data's size, and data has room for the
  // pending growth.
  bool isSound() const;

 private:
  // Where a row's value lies: in a column, or (column null) in bytes.
  struct Location {
    c4_ColumnData* column;
    const uint8_t* bytes;
    int offset;
    int length;
  };

  Location itemLocation(int row);

 protected:
  // The room checks by the byte size of the value as stored.
  bool fitsValue(int row, int64_t size);
  bool fitsValues(int64_t size, int count) const;

 private:
  void setValue(int row, const c4_ByteBuf& bytes, bool ignoreMemo);
  void setInline(int row, const c4_ByteBuf& value);
  void writeInline(int row, int old, const c4_ByteBuf& value);
  void fillInline(int row, const c4_ByteBuf& bytes, int count);
  // Bytes data may still grow by, counting what pending values will add.
  int64_t room() const;
  // Whether every row's value is empty, with nothing inline, waiting or
  // out of line: then nothing is kept per row.
  bool allValuesEmpty();

  // Pending values.
  bool mergeIsDue() const;
  void mergePending();
  void mergeFrom(int row);

  // Lazy state built from the stored columns.
  void ensureOffsets();
  bool computeOffsets();
  void ensureMemos() {
    if (!memosRead_) readMemoList();
  }
  void findMemoList();
  void readMemoList();
  bool spaceIsTracked() const;
  void forgetStored();

  // Commit.
  bool rebuildNeeded(const c4_FormatWalk& walk) const;
  void rebuildSizesAndMemos(c4_FormatWalk& walk);
  bool valuesStayInline();
  void commitMemos(c4_FormatWalk& walk);
  void commitMemo(c4_FormatWalk& walk, int row, c4_ColumnData& memo,
                  int& lastMemo);
  // The first row in [row, end) with inline bytes or a memo, else end;
  // values waiting to be merged are not looked at.
  int nextValueRow(int row, int end);
  void writeSizes();
  void moveInline(int row);

  // Legacy layouts, read on first use like the current one.
  enum class Legacy { kNone, kBytes, kStrings, kMemos };
  bool buildOffsets();
  bool legacySizesFit();
  bool splitLegacyStrings();
  bool readLegacyMemos();
  bool useInlineValues(const std::vector<uint8_t>& packed,
                       std::vector<int32_t> offsets);
  // Charges bytes that legacy values come from at the home (see
  // c4_FormatHome::chargeLegacyBytes); false when the datafile cannot
  // hold that many more.
  bool chargeLegacy(int64_t bytes);
  void refundLegacy();

  void claimMemoList();
  void releaseMemoList();
  // Claims the column's stored bytes at the home (true for a column with
  // none); see the header.
  bool claimColumn(const c4_ColumnData& column);
  void releaseColumnClaims();

  c4_ColumnData data_;
  c4_ColOfInts sizes_;
  c4_ColumnData memoList_;
  // Legacy memos: each row's value position (lengths are in sizes_).
  std::unique_ptr<c4_ColOfInts> legacyPositions_;
  Legacy legacy_;
  c4_InlineOffsets offsets_;
  c4_PendingValues pending_;
  int64_t pendingGrowth_;
  c4_MemoSet memos_;
  c4_ByteBuf scratch_[2];
  int nextScratch_;
  int rows_;
  int32_t claimedMemoList_;  // position claimed at the home, or 0
  // Positions of data, sizes and memo columns claimed at the home.
  std::vector<int32_t> claimedColumns_;
  bool recalc_;
  bool offsetsReady_;  // offsets_ reflects sizes_ since the last define
  bool memosRead_;     // memos_ holds the memo list since the last define
  // The last commit pass rebuilt sizes and memos and was not a repeat.
  bool laidOut_;
  int64_t legacyCharge_;  // bytes charged at the home for legacy values
};

#endif  // DORVANE_PERSIST_FORMATS_FORMAT_B_H_
