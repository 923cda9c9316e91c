// c4_CustomHandler: a computed view's column, forwarding to the viewer.

#include "views/custom_handler.h"

#include "core/sequence.h"
#include "core/value_types.h"
#include "views/custom_seq.h"

c4_CustomHandler::c4_CustomHandler(const c4_Prop& prop, c4_CustomSeq& owner,
                                   int column)
    : c4_Handler(prop), owner_(owner), column_(column) {}

void c4_CustomHandler::read(int row) {
  // When the viewer has no value for this row and column, value_ is set to the type's default
  // value instead.
  if (!owner_.viewer().readItem(row, column_, value_)) clearedValue(value_);
}

int c4_CustomHandler::valueSize(int row) {
  read(row);
  const int n = value_.size();
  switch (property().typeCode()) {
    case 'S':
      // A stored text's trailing NUL is not counted: a 3-byte "ab" plus NUL gives 2, and an empty
      // buffer gives 0.
      return n > 0 && value_.data()[n - 1] == 0 ? n - 1 : n;
    case 'V': {
      c4_Sequence* subview = c4_ValueTypes::subviewOf(value_);
      // A subview's size is its row count; a value that holds no subview gives 0.
      return subview != nullptr ? subview->rowCount() : 0;
    }
    default:
      return n;
  }
}

const void* c4_CustomHandler::getItem(int row, int& length) {
  read(row);
  // The pointer refers to value_, so the next read of this column replaces what it points to.
  length = value_.size();
  return value_.data();
}

void c4_CustomHandler::setItem(int row, const c4_ByteBuf& bytes) {
  // The viewer's result is dropped here, since setItem returns nothing.
  owner_.viewer().writeItem(row, column_, bytes);
}
