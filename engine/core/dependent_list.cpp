// c4_DependentList: unordered list of dependent sequences.

#include "core/dependent_list.h"

bool c4_DependentList::remove(c4_Sequence* seq) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i] == seq) {
      // Moving the last entry into the hole keeps removal constant time, but order is not kept.
      entries_[i] = entries_.back();
      entries_.pop_back();
      return !entries_.empty();
    }
  }
  return true;
}
