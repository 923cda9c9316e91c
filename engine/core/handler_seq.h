// c4_HandlerSeq: a table that holds its data, one handler (column) per
// property. It plays three roles:
//
//   free-standing table  no home, no parent: a new view, a row value, a
//                        result buffer. Columns are added as properties are
//                        used (ensureColumn); it may also be given a layout
//                        (structure description) that it then owns.
//   storage root         parent is the table itself; exactly one row; it
//                        owns its layout (nameless, type V) and its home
//                        (the storage's c4_Persist). Each top-level view of
//                        the storage is the subview held in row 0, in the
//                        column of the view's name.
//   subview              the table held in one row of a subview column of
//                        another table (its parent). It shares the parent's
//                        home and the parent's field that describes the
//                        column (not owned). The subview column's handler
//                        creates it when first needed and holds one
//                        reference on it.
//
// Invariant: the first fieldCount() columns are exactly the described
// fields, in field order; further columns (properties used but not
// described, or described earlier and since removed from the layout)
// follow them. A handler's isStored() is true exactly when the table has a
// home. isSound() checks this after every restructuring and load.
//
// Layouts restructure by property id only: a column whose type letter
// changes in a new layout keeps its handler, values and type, unless the
// table has no rows (the column is then replaced by one of the new type,
// as nothing is lost); columns that leave the layout keep their values
// after the described ones. A kept column of another type disagrees with
// the layout, which is what a commit stores as the description, so callers
// that store layouts refuse such a change first (retypesValues).
//
// Structure bytes read from a datafile are untrusted: loadStructure checks
// every count against the bytes and the limits below and reports damage
// as false, leaving the table empty rather than half-defined.

#ifndef DORVANE_CORE_HANDLER_SEQ_H_
#define DORVANE_CORE_HANDLER_SEQ_H_

#include <memory>
#include <vector>

#include "core/field_def.h"
#include "core/sequence.h"

class c4_FormatHome;
class c4_Handler;
class c4_VarintReader;

class c4_HandlerSeq : public c4_Sequence {
 public:
  // Most rows a stored table may claim. A structure section describes row
  // counts in a few bytes (columns of zeros take no space), so a count
  // beyond this limit is taken as damage.
  static constexpr int kMaxStoredRows = 1 << 26;
  // Deepest nesting of subviews built from a datafile; deeper subviews of
  // a damaged or hostile datafile read as empty.
  static constexpr int kMaxStoredDepth = 1000;

  // A free-standing table (home null), or a storage root before
  // defineRoot() (home = the storage's persistence object).
  explicit c4_HandlerSeq(c4_FormatHome* home = nullptr);
  // A free-standing table with the given layout (a root field as made by
  // c4_FieldDef::parseRoot): one column per field in field order, no rows.
  explicit c4_HandlerSeq(std::unique_ptr<c4_FieldDef> layout);
  // A subview held in a row of parent's column whose handler is
  // subviewHandler: one column per child of the field describing that
  // column (none when the column is not described).
  c4_HandlerSeq(c4_HandlerSeq& parent, const c4_Handler* subviewHandler);
  ~c4_HandlerSeq() override;

  // Makes this table a storage root: one row, the empty layout "[]",
  // parent = itself.
  void defineRoot();

  // --- c4_Sequence ---
  int rowCount() override { return rows_; }
  void setRowCount(int count) override { rows_ = count; }
  int handlerCount() override { return static_cast<int>(handlers_.size()); }
  c4_Handler* handlerAt(int column) override {
    return handlers_[static_cast<size_t>(column)].get();
  }
  c4_Sequence* handlerOwner(int) override { return this; }
  int appendHandler(c4_Handler* handler) override;
  // A new handler for prop chosen by its type letter (core/handler_factory.h).
  c4_Handler* makeHandler(const c4_Prop& prop) override;
  // The layout's field list (childrenText), or null without a layout.
  const char* structureText() override;
  c4_Persist* persistence() override;

  // Whether the rows live in this table's own columns. False for tables
  // whose columns compute their cells from other views (computed views):
  // rows cannot be moved into or out of those.
  virtual bool storesRows() const { return true; }

  // --- Roles and layout ---
  c4_FormatHome* home() const { return home_; }
  // Itself for a root, the holding table for a subview, else null.
  c4_HandlerSeq* parent() const { return parent_; }
  bool isRoot() const { return parent_ == this; }
  // Nesting level: 0 for roots and free-standing tables, parent's + 1 for
  // a subview.
  int depth() const { return depth_; }

  const c4_FieldDef* field() const { return field_; }
  int fieldCount() const;
  const c4_FieldDef* fieldAt(int index) const;
  char columnType(int column);
  bool isSubviewColumn(int column);
  // The subview held in a subview column at row (created when missing).
  c4_HandlerSeq* subviewAt(int column, int row);
  // The field describing the column whose handler is handler, or null
  // when handler is not one of the described columns.
  const c4_FieldDef* fieldForHandler(const c4_Handler* handler) const;

  // Whether applying layout would leave a column that holds values with
  // another type than its field: a column of this table (described or
  // not) whose type letter differs from that of the field of the same
  // name in layout while the table has rows, or such a column in a
  // subview, checked against the field of its subview column. Builds the
  // stored subviews it looks into.
  bool retypesValues(const c4_FieldDef& layout);
  // Removes an undescribed column with all its values (subviews included);
  // a described column, or one out of range, stays.
  void removeUndescribedColumn(int column);

  // Restructures to a new layout, which this table then owns. For roots
  // and free-standing tables; subviews follow their parent's layout.
  void applyLayout(std::unique_ptr<c4_FieldDef> layout);
  // Restructures to a layout owned elsewhere (a field of the parent's
  // layout), or, with dropLayout, strips the layout from this table and
  // every subview below it. Used on subviews. Stored subviews are built
  // first, so that their columns are read in the order they were stored.
  void applyLayout(const c4_FieldDef* layout, bool dropLayout);

  // --- Loading from a datafile ---

  // Reads this table's sequence stream at cursor (the reserved number;
  // with withText the description, which becomes the layout; the row
  // count; then each described column's locations in field order).
  // False on damage: the cursor failed, a count was negative or beyond
  // kMaxStoredRows, a root stream gave other than one
  // row, or (below the root) a subview column's stored data is too short
  // for the row count. The table is then left with 0 rows (a root keeps
  // its one row) and every column empty.
  bool loadStructure(c4_VarintReader& cursor, bool withText);
  // Defines each described column from the home's legacy stream. Below
  // the root, a subview column that runs out of stream before its last
  // row is damage (each row takes at least one number there), handled as
  // in loadStructure.
  void loadOldStructure();

  // --- Teardown ---

  // Strips the layout from this table and all subviews below it and
  // forgets the parent.
  void detachFromParent();
  // Removes stored columns, from the last to the first, throughout the
  // tree of subviews: all of them when full is set (the home is then
  // forgotten too), else only those beyond the described ones. The partial
  // form runs before a commit and first builds every stored subview, so
  // that all columns of the storage are registered as used before the
  // commit allocates space.
  void detachFromStorage(bool full);
  // Makes a subview now held by another table (exchangeRows) refer to it.
  void setParent(c4_HandlerSeq* parent) { parent_ = parent; }

  // --- Checks ---

  // Whether the invariant above holds for this table's columns.
  bool isSound() const;

  // --- Whole-table operations ---
  void swapAllByteOrder();
  // Drops every reference into the datafile's memory mapping.
  void releaseMappings();
  // Swaps row's values with otherRow's of other, a table of the same
  // layout; subviews change table without being copied.
  void exchangeRows(int row, c4_HandlerSeq& other, int otherRow);

 private:
  void adoptLayout(const c4_FieldDef* layout, bool dropLayout, bool buildFirst);
  void restructure(const c4_FieldDef* layout, bool dropLayout, bool buildFirst);
  void buildStoredSubviews();
  void matchColumns(const c4_FieldDef& layout);
  int columnFrom(int first, int propId);
  void relayoutSubviews(bool buildFirst);
  bool subviewsRetype(int column, const c4_FieldDef& field);
  bool readDescription(c4_VarintReader& cursor);
  bool subviewDataCoversRows(int described);
  bool legacySubviewsCoverRows(int described);
  bool failLoad();
  void detachSubviews(int column, bool full);
  void removeHandler(int column);
  void adoptSubview(c4_HandlerSeq* subview, int column);
  static void exchangeValues(c4_Handler& a, int rowA, c4_Handler& b, int rowB);
  static void exchangeSubviewCopies(c4_Handler& a, int rowA, c4_Handler& b,
                                    int rowB);

  std::vector<std::unique_ptr<c4_Handler>> handlers_;
  c4_FormatHome* home_;
  const c4_FieldDef* field_;
  std::unique_ptr<c4_FieldDef> ownedField_;  // field_ when this owns it
  c4_HandlerSeq* parent_;
  int rows_;
  int depth_;
};

#endif  // DORVANE_CORE_HANDLER_SEQ_H_
