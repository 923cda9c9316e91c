// c4_FormatV: the subview format (type V). Each row holds a table of its
// own, a c4_HandlerSeq whose parent is the owning table. A cell's value is
// the address of that table (c4_ValueTypes::subviewValue); all zero names
// no subview, which reads as an empty view.
//
// Stored, the column is one data column holding, row after row, the
// sequence stream of each row's subview without description: the
// reserved number 0, the row count and, when there are rows, the column
// locations of the subview's described properties; a row without rows is
// the two numbers 0 and 0. The subviews' own columns are separate columns.
//
// Subviews are built lazily: a row's table is made when the row is first
// touched, and all stored subviews are read from data on the first access
// to any row (setupSubviews). A reference-counted entry per row holds
// each; rows never touched cost nothing (the list of entries may be
// shorter than the row count; missing entries are empty).
//
// Damaged structure has defined outcomes:
//   - data too short to hold two bytes per row makes the owning table
//     damaged (c4_HandlerSeq::loadStructure): a row count costs nothing
//     in the other formats, and every row is written back as at least two
//     bytes here;
//   - reading stops at the first row whose stream fails (that row and all
//     later ones read as empty views);
//   - a data column whose bytes overlap those another subview column has
//     claimed (see format_home.h), or one nested deeper than
//     c4_HandlerSeq::kMaxStoredDepth, holds no subviews.

#ifndef DORVANE_PERSIST_FORMATS_FORMAT_V_H_
#define DORVANE_PERSIST_FORMATS_FORMAT_V_H_

#include <cstdint>
#include <vector>

#include "core/column_data.h"
#include "core/subview_column.h"
#include "persist/formats/format_handler.h"

class c4_HandlerSeq;
class c4_Sequence;

class c4_FormatV : public c4_FormatHandler, public c4_SubviewColumn {
 public:
  c4_FormatV(const c4_Prop& prop, c4_HandlerSeq& owner);
  ~c4_FormatV() override;

  // Forgets every subview; with a cursor, reads the data column's
  // location (subviews are then built from it on first use).
  void defineFrom(int rows, c4_VarintReader* cursor) override;
  void swapByteOrder() override;
  // Writes every row's sequence stream into a new data column, commits
  // each subview on the way and drops subviews that have no rows and are
  // held by nothing else. Unchanged structure is not rewritten.
  void commitTo(c4_FormatWalk& walk) override;
  // Reads each row's row count from the legacy stream and, for rows that
  // have some, defines the row's subview from the stream in turn.
  void defineLegacy(char typeCode, c4_FormatHome& home) override;
  // Whether the last defineLegacy stopped before the last row: the stream
  // failed or gave an impossible count.
  bool legacyRowsMissing() const override { return legacyRowsMissing_; }

  // The number of rows of the row's subview.
  int valueSize(int row) override;
  // The address of the row's subview (made when missing); the value lies
  // in one of two slots used in turn.
  const void* getItem(int row, int& length) override;
  // Gives the row a new subview holding a copy of the rows of the view the
  // value names (or none, for a null value). A value naming the row's own
  // subview changes nothing.
  void setItem(int row, const c4_ByteBuf& bytes) override;
  // Inserts rows holding copies of the value's view (empty for a null
  // value).
  void insertValues(int row, const c4_ByteBuf& bytes, int count) override;
  void removeValues(int row, int count) override;
  // Moves the subview itself, without copying it.
  void moveValue(int from, int to) override;
  // Rows without a subview read as empty views without making one: a run
  // of them (to the end when no later row has one) is one empty value.
  int fetchRun(int row, int count, c4_ByteBuf& buf) override;
  void releaseMapping() override;
  bool hasSubviewAt(int row) const override;
  c4_SubviewColumn* subviewColumn() override { return this; }

  // --- c4_SubviewColumn ---
  // Builds the subviews stored in data, once after each definition.
  void setupSubviews() override;
  // Whether the stored data can hold every row's sequence stream: each
  // takes at least two bytes (the numbers 0 and 0 of a row without rows).
  bool storedDataCoversRows() override;
  // The row's subview, made when missing.
  c4_HandlerSeq* subviewAt(int row) override;
  // The row's subview, or null when it has none.
  c4_HandlerSeq* existingSubview(int row) const override;
  // Detaches the row's subview from this table and its storage and drops
  // this column's reference on it.
  void forgetSubview(int row);
  // Number of entries to visit for existing subviews (at most the rows).
  int entryCount() const override { return static_cast<int>(subviews_.size()); }
  // Swaps with a row of another c4_FormatV (exchangeSubviews).
  void exchangeSubview(int row, c4_SubviewColumn& other, int otherRow) override;

  // Swaps the subviews of two rows (of this or another subview column),
  // building both columns' subviews first.
  static void exchangeSubviews(c4_FormatV& a, int rowA, c4_FormatV& b,
                               int rowB);

  c4_ColumnData& dataColumn() { return data_; }

 private:
  void forgetAll();
  void markForRewrite();
  bool claimData(int size);
  void releaseClaim();
  void readStoredSubviews(const uint8_t* bytes, int size);
  c4_HandlerSeq* copyOf(c4_Sequence& source);
  void putSubview(int row, c4_HandlerSeq* subview);
  void replaceData(c4_ColumnData& fresh);

  c4_ColumnData data_;
  std::vector<c4_HandlerSeq*> subviews_;  // one reference each
  c4_Sequence* value_[2];
  int nextValue_;
  int rows_;
  int32_t claimed_;  // data position claimed at the home, or 0
  bool inited_;
  bool legacyRowsMissing_;
};

#endif  // DORVANE_PERSIST_FORMATS_FORMAT_V_H_
