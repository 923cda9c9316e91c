// c4_ProductViewer: all combinations of the rows of two views.

#include "views/viewers/product_viewer.h"

#include <climits>
#include <cstdint>

#include "views/viewers/extended_layout.h"

// The layout matches c4_PairViewer's: parent's columns come first, and parentColumns_ marks where
// the other's begin.
c4_ProductViewer::c4_ProductViewer(const c4_ViewHandle& parent,
                                   const c4_ViewHandle& other)
    : c4_LayoutViewer(c4_extendedLayout(parent, other)),
      parent_(parent),
      other_(other),
      parentColumns_(parent.propertyCount()) {}

int c4_ProductViewer::rowCount() {
  // The product is taken in 64 bits: for example, 65536 × 65536 = 2^32 would overflow int, so it
  // is clamped.
  const int64_t rows =
      static_cast<int64_t>(parent_.rowCount()) * other_.rowCount();
  return rows > INT_MAX ? INT_MAX : static_cast<int>(rows);
}

bool c4_ProductViewer::readItem(int row, int column, c4_ByteBuf& bytes) {
  const int n = other_.rowCount();
  // The check n <= 0 keeps the / and % below from dividing by zero. For example, with n = 3, row 4
  // reads parent row 1 and other row 1.
  if (n <= 0 || row < 0 || row >= rowCount()) return false;
  if (column < parentColumns_) return readFrom(parent_, row / n, column, bytes);
  return readFrom(other_, row % n, column, bytes);
}
