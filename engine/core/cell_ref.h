// c4_CellRef: one cell, named by a row cursor and a property, read and
// written in each value type, including partial access to large byte
// values.
//
// A cell reference holds no reference on its sequence: like the row cursor
// inside it, it is valid only while a view holds the sequence and the row
// exists. Row indexes are not checked; callers keep them in range.
//
// Nor does it copy a property it is given by name (an lvalue): it refers
// to it, so making a cell reference costs no registry work, and that
// property must outlive the cell reference (a view's own properties, a
// caller's named properties and fields all do). A temporary property, as
// in view.cell(i, c4_IntProp("age")), is copied into the cell reference,
// which then stays valid on its own.
//
// A property the row's sequence lacks is absent: read() reports false,
// size() -1, and the typed readers give 0, the empty text, no bytes or a
// new empty view. Writing an absent property adds its column. The typed
// readers take the stored bytes as they are: a value shorter than the type
// reads as if padded with zero bytes, so asInt() of a text cell is
// harmless, if meaningless.
//
// Subview cells hold the address of a live sequence, so only a column of
// type V is ever read as a view or written with setView(); access() and
// modify() refuse subview columns. write() stores raw bytes: into a
// subview column it must be given a value made by setView() or read from
// another subview cell.

#ifndef DORVANE_CORE_CELL_REF_H_
#define DORVANE_CORE_CELL_REF_H_

#include <cstdint>
#include <optional>
#include <utility>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "core/row_cursor.h"

class c4_Handler;
class c4_ViewHandle;

class c4_CellRef {
 public:
  // Refers to prop, which must outlive this cell reference.
  c4_CellRef(const c4_RowCursor& cursor, const c4_Prop& prop)
      : cursor_(cursor), property_(&prop) {}
  // Keeps its own copy of a temporary property.
  c4_CellRef(const c4_RowCursor& cursor, c4_Prop&& prop)
      : cursor_(cursor), kept_(std::move(prop)) {
    property_ = &*kept_;
  }
  c4_CellRef(const c4_CellRef& other);
  c4_CellRef& operator=(const c4_CellRef& other);

  const c4_RowCursor& cursor() const { return cursor_; }
  const c4_Prop& property() const { return *property_; }

  // The size the sequence reports for the cell (cellSize, decided by the
  // column's format: bytes for B, characters without the NUL for S, rows
  // for V); -1 when absent.
  int size() const;
  // The value as stored; values of at most 8 bytes are copied, larger ones
  // may be borrowed until the column changes. False when absent.
  bool read(c4_ByteBuf& buffer) const;
  // Stores the bytes (adding the column when absent); empty bytes store
  // the type's default value. False, with the cell unchanged, when the
  // column cannot be added or cannot hold the value (a column holds at
  // most c4_ColumnData::kMaxSize bytes, just under 2 GiB). The typed
  // setters below report the same.
  bool write(const c4_ByteBuf& bytes);
  // Copies the other cell's value here (the default when it is absent).
  bool assignFrom(const c4_CellRef& other);
  // Bytewise equality of the two values (letter case counts, unlike the
  // ordering of texts); an absent side counts as zero bytes of the other
  // side's length.
  bool equals(const c4_CellRef& other) const;

  int32_t asInt() const;
  bool setInt(int32_t value);
  int64_t asLong() const;
  bool setLong(int64_t value);
  // Stored as a 4-byte float: read widened, written narrowed (a finite
  // value beyond the float range becomes an infinity).
  double asFloat() const;
  bool setFloat(double value);
  double asDouble() const;
  bool setDouble(double value);

  // An owned copy of the value; empty when absent.
  c4_ByteBuf asBytes() const;
  bool setBytes(const c4_ByteBuf& bytes);

  // The text, NUL-terminated; "" when absent or empty. The address points
  // into the column (valid until the column changes) or, for a value
  // stored without a terminating NUL, into the sequence's scratch buffer
  // (valid until its next use).
  const char* asText() const;
  // Stores the characters and the terminating NUL; null stores "".
  bool setText(const char* text);

  // A view on the cell's subview; a new empty view when the property is
  // absent or its column is not a subview column.
  c4_ViewHandle asView() const;
  // Replaces the subview's rows by copies of the view's rows. False
  // (nothing changed) when the cell's column exists and is not a subview
  // column, when the property is not of type V and its column is
  // absent, or when the rows do not fit.
  bool setView(const c4_ViewHandle& view);

  // Part of a byte value: up to length bytes from offset (length 0 means
  // to the end of the value). A value kept in a column of its own (a memo)
  // is read from that column: with noCopy set, only the first run from
  // offset that lies contiguously in memory is returned, by address, so it
  // may be shorter than asked and callers loop (a value that lies
  // unchanged in a mapped datafile comes whole, straight from the
  // mapping). Otherwise the bytes are an owned copy or an
  // address into the column. Empty when absent, for a subview column, or
  // when offset lies outside the value.
  c4_ByteBuf access(int offset, int length, bool noCopy) const;
  // Changes part of a byte value: diff bytes are inserted (diff > 0) or
  // removed (diff < 0) around offset + bytes.size(), the value grows at
  // least enough to hold the bytes at offset, and then the bytes are
  // written at offset. Bytes that are inserted but not written are zero.
  // A value with a memo column changes in that column, any other value is
  // changed as a copy and written back. False (nothing changed) when
  // absent, for a subview column, for a negative offset, or when the
  // value would not fit.
  bool modify(const c4_ByteBuf& bytes, int offset, int diff);

 private:
  // The handler of the cell's column, and the row in its numbering; null
  // when the property is absent or the row maps to no row of that column.
  c4_Handler* locate(int& row) const;
  // The column's type code, or 0 when absent.
  char columnType() const;
  template <typename T>
  T readNumber() const;

  int propId() const { return property_->propId(); }

  c4_RowCursor cursor_;
  const c4_Prop* property_;  // &*kept_ when kept_ holds a property
  std::optional<c4_Prop> kept_;
};

#endif  // DORVANE_CORE_CELL_REF_H_
