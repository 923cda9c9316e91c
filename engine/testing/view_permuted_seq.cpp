// ViewPermutedSeq: rows of a source sequence in a given order.

#include "testing/view_permuted_seq.h"

#include <utility>

#include "core/handler.h"

ViewPermutedSeq::ViewPermutedSeq(c4_Sequence* source, std::vector<int> order)
    : source_(source), order_(std::move(order)) {
  // The reference taken here is released in the destructor, so source lives at least as long as
  // this sequence.
  source_->addRef();
}

ViewPermutedSeq::~ViewPermutedSeq() { source_->release(); }

int ViewPermutedSeq::compareRow(int index, const c4_RowCursor& cursor) {
  // Every comparison is counted before delegating, so a search's count covers all the comparisons
  // it made.
  ++compares;
  return c4_Sequence::compareRow(index, cursor);
}

int ViewPermutedSeq::mapRowTo(int index, const c4_Sequence* seq) {
  // Only source is mapped through order_; requests about any other sequence go to the base class.
  if (seq == source_) return order_[static_cast<size_t>(index)];
  return c4_Sequence::mapRowTo(index, seq);
}

int ViewPermutedSeq::handlerCount() { return source_->handlerCount(); }

c4_Handler* ViewPermutedSeq::handlerAt(int column) {
  return source_->handlerAt(column);
}

int ViewPermutedSeq::appendHandler(c4_Handler* handler) {
  // New columns are refused: the handler passed in is deleted here and -1 is returned.
  delete handler;
  return -1;
}

int ViewPermutedSeq::cellSize(int index, int propId) {
  // Row index of this sequence is row order_[index] of source, e.g. order {2,0} makes row 0 read
  // source row 2.
  return source_->cellSize(order_[static_cast<size_t>(index)], propId);
}

bool ViewPermutedSeq::readCell(int index, int propId, c4_ByteBuf& buffer) {
  return source_->readCell(order_[static_cast<size_t>(index)], propId, buffer);
}
