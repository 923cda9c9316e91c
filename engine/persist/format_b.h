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
//   offsets   rows + 1 running sums of the inline lengths, so that row i's
//             inline value is data[offsets[i], offsets[i+1]). Empty while
//             every inline value is empty, so a table with many empty
//             cells costs nothing per row; built from sizes on first use
//             after loading.
//   memos     the rows that hold their value out of line (format_memos.h).
//   recalc    set by every change: sizes and memoList must be rebuilt at
//             the next commit.
//
// Invariants: offsets is empty or has rows + 1 entries, offsets[0] = 0,
// non-decreasing, offsets[rows] = data's size; when empty, data is empty.
// A row with a memo reads its value from the memo.
//
// Memo rule: a value longer than 10000 bytes always goes out of line, one
// of at most 100 bytes never; in between when it is longer than
// 1000000 / (rows + 1).
//
// Damaged stored columns have defined outcomes: sizes that do not add up
// to data's size (or give no width, or a negative length) make every
// inline value empty; a memo list is read up to its first damaged entry
// (a number that fails, a row out of order or beyond the table, or a
// location outside the datafile), and rows after that keep their inline
// values; a memo list whose bytes another column already uses is ignored
// (format_home.h). Legacy layouts: a string column with fewer strings
// than rows reads as all empty, strings beyond the last row are dropped;
// memo lengths or positions without a usable width give no memos.
//
// Offsets are built, and legacy layouts converted, on first use rather
// than while the structure loads, so that opening a storage touches no
// column but the memo lists (whose memo columns must be known as used
// before any commit allocates space).

#ifndef DORVANE_PERSIST_FORMAT_B_H_
#define DORVANE_PERSIST_FORMAT_B_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/byte_buf.h"
#include "core/col_of_ints.h"
#include "core/column_data.h"
#include "persist/format_handler.h"
#include "persist/format_memos.h"

class c4_FormatB : public c4_FormatHandler {
 public:
  static constexpr int kMemoAlways = 10000;  // longer: always a memo
  static constexpr int kMemoNever = 100;     // at most: never a memo

  c4_FormatB(const c4_Prop& prop, c4_HandlerSeq& owner);
  ~c4_FormatB() override;

  void defineFrom(int rows, c4_VarintReader* cursor) override;
  void commitTo(c4_FormatWalk& walk) override;
  void defineLegacy(char typeCode, c4_FormatHome& home) override;

  int valueSize(int row) override;
  // A value that lies within one segment is handed out by address; one
  // that crosses segments is gathered into one of two scratch buffers used
  // in turn, so two values read one after the other both stay valid.
  const void* getItem(int row, int& length) override;
  void setItem(int row, const c4_ByteBuf& bytes) override;
  void insertValues(int row, const c4_ByteBuf& bytes, int count) override;
  void removeValues(int row, int count) override;
  // The row's memo; without one, data (create false) or a new memo made
  // from the inline value (create true), which refers to the value's bytes
  // in the datafile when data is unchanged since it was loaded.
  c4_ColumnData* memoColumn(int row, bool create) override;
  void releaseMapping() override;

  // Whether a value of length bytes goes out of line in a table of rows.
  static bool wantsMemo(int length, int rows);

  // Inspection, for commits and tests.
  c4_ColumnData& dataColumn() { return data_; }
  c4_ColOfInts& sizesColumn() { return sizes_; }
  c4_ColumnData& memoListColumn() { return memoList_; }
  int memoCount() const { return memos_.count(); }
  bool needsRecalc() const { return recalc_; }

 private:
  struct Location {
    c4_ColumnData* column;
    int offset;
    int length;
  };

  Location itemLocation(int row);
  void setValue(int row, const c4_ByteBuf& bytes, bool ignoreMemo);
  void fillInline(int row, const c4_ByteBuf& bytes, int count);

  // Lazy state built from the stored columns.
  void ensureOffsets();
  bool computeOffsets();
  void materializeOffsets();
  void readMemoList();
  void forgetStored();

  // Commit.
  bool rebuildNeeded(const c4_FormatWalk& walk) const;
  void rebuildSizesAndMemos(c4_FormatWalk& walk);
  void moveInline(int row);

  // Legacy layouts, read on first use like the current one.
  enum class Legacy { kNone, kBytes, kStrings, kMemos };
  bool buildOffsets();
  bool legacySizesFit();
  bool splitLegacyStrings();
  void readLegacyMemos();

  void claimMemoList();
  void releaseMemoList();

  c4_ColumnData data_;
  c4_ColOfInts sizes_;
  c4_ColumnData memoList_;
  // Legacy memos: each row's value position (lengths are in sizes_).
  std::unique_ptr<c4_ColOfInts> legacyPositions_;
  Legacy legacy_;
  std::vector<int32_t> offsets_;
  c4_MemoSet memos_;
  c4_ByteBuf scratch_[2];
  int nextScratch_;
  int rows_;
  int32_t claimedMemoList_;  // position claimed at the home, or 0
  bool recalc_;
  bool offsetsReady_;  // offsets_ reflects sizes_ since the last define
};

#endif  // DORVANE_PERSIST_FORMAT_B_H_
