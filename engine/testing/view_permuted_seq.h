// ViewPermutedSeq: a read-only view of another sequence's rows in a given
// order, presented the way derived views present rows: the source's
// handlers, with rows mapped through mapRowTo. It counts the row
// comparisons made on it, so that tests can bound the work of searches
// without measuring time.

#ifndef DORVANE_TESTING_VIEW_PERMUTED_SEQ_H_
#define DORVANE_TESTING_VIEW_PERMUTED_SEQ_H_

#include <cstdint>
#include <vector>

#include "core/sequence.h"

class ViewPermutedSeq : public c4_Sequence {
 public:
  // Row i shows row order[i] of source, which is held meanwhile.
  ViewPermutedSeq(c4_Sequence* source, std::vector<int> order);
  ~ViewPermutedSeq() override;

  int compareRow(int index, const c4_RowCursor& cursor) override;
  int mapRowTo(int index, const c4_Sequence* seq) override;
  int rowCount() override { return static_cast<int>(order_.size()); }
  int handlerCount() override;
  c4_Handler* handlerAt(int column) override;
  c4_Sequence* handlerOwner(int) override { return source_; }
  int appendHandler(c4_Handler* handler) override;
  c4_Handler* makeHandler(const c4_Prop&) override { return nullptr; }
  int cellSize(int index, int propId) override;
  bool readCell(int index, int propId, c4_ByteBuf& buffer) override;
  void setRowCount(int) override {}

  int64_t compares = 0;

 private:
  c4_Sequence* source_;
  std::vector<int> order_;
};

#endif  // DORVANE_TESTING_VIEW_PERMUTED_SEQ_H_
