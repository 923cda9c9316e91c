// ViewTies: the tables a view keeps alive and the changes it takes (see
// view_ties.h).

#include "api/view_ties.h"

#include <algorithm>

#include "core/handler_seq.h"
#include "core/sequence.h"

namespace dorvane {
namespace internal {

namespace {

// The outermost table above rows in the chain of tables holding subviews,
// or null when rows is held by none.
c4_Sequence* holderOf(c4_Sequence* rows) {
  c4_HandlerSeq* table = dynamic_cast<c4_HandlerSeq*>(rows);
  if (table == nullptr) return nullptr;
  c4_HandlerSeq* top = table;
  while (top->parent() != nullptr && top->parent() != top) top = top->parent();
  return top == table ? nullptr : top;
}

}  // namespace

void destroy(ViewTiesUses* ties) { delete ViewTies::of(ties); }

ViewTies* ViewTies::ofRows(c4_Sequence* rows, const ViewTies* outer) {
  const Changes outerChanges = changesOf(outer);
  ViewTies* ties = new ViewTies(outerChanges == Changes::kNone ? Changes::kNone
                                                               : Changes::kAll);
  if (outer != nullptr) ties->absorb(*outer);
  if (c4_Sequence* holder = holderOf(rows)) ties->holdTable(holder);
  return ties->orNullWhenEmpty();
}

ViewTies* ViewTies::computed(std::initializer_list<const ViewTies*> sources,
                             Changes changes) {
  ViewTies* ties = new ViewTies(changes);
  for (const ViewTies* source : sources) {
    if (source == nullptr) continue;
    ties->changes_ = fewer(ties->changes_, source->changes_);
    ties->absorb(*source);
  }
  return ties->orNullWhenEmpty();
}

ViewTies::~ViewTies() {
  for (c4_Sequence* table : tables_) table->release();
}

void ViewTies::holdTable(c4_Sequence* table) {
  if (std::find(tables_.begin(), tables_.end(), table) != tables_.end()) return;
  table->addRef();
  tables_.push_back(table);
}

void ViewTies::absorb(const ViewTies& other) {
  for (c4_Sequence* table : other.tables_) holdTable(table);
}

ViewTies* ViewTies::orNullWhenEmpty() {
  if (changes_ != Changes::kAll || !tables_.empty()) return this;
  delete this;
  return nullptr;
}

}  // namespace internal
}  // namespace dorvane
