// c4_SubviewColumn: what a table (c4_HandlerSeq) needs of a column whose
// rows each hold a table of their own (type V). The stored subview format
// implements it; a table reaches it through c4_Handler::subviewColumn(),
// which is null for every other column.
//
// Subviews are built lazily from the column's stored data: setupSubviews
// builds every stored subview once; existingSubview never builds one.

#ifndef DORVANE_CORE_SUBVIEW_COLUMN_H_
#define DORVANE_CORE_SUBVIEW_COLUMN_H_

class c4_HandlerSeq;

class c4_SubviewColumn {
 public:
  // Builds the subviews stored in the column's data, once after each
  // definition.
  virtual void setupSubviews() = 0;
  // Whether the stored data can hold every row's subview (damage check
  // made while a table's structure is loaded).
  virtual bool storedDataCoversRows() = 0;
  // Whether the last read of a legacy structure stream stopped before the
  // last row.
  virtual bool legacyRowsMissing() const = 0;
  // The row's subview, made when missing.
  virtual c4_HandlerSeq* subviewAt(int row) = 0;
  // The row's subview, or null when it has none.
  virtual c4_HandlerSeq* existingSubview(int row) const = 0;
  // Number of entries to visit for existing subviews (at most the rows).
  virtual int entryCount() const = 0;
  // Swaps the subviews of row and of otherRow of other (this column or
  // another subview column of the same storage) without copying them.
  virtual void exchangeSubview(int row, c4_SubviewColumn& other,
                               int otherRow) = 0;

 protected:
  ~c4_SubviewColumn() = default;
};

#endif  // DORVANE_CORE_SUBVIEW_COLUMN_H_
