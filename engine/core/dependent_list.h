// c4_DependentList: the sequences derived from one sequence (filters,
// sorts, ...), which it notifies of every change. Unordered: removing an
// entry moves the last one into its place.

#ifndef DORVANE_CORE_DEPENDENT_LIST_H_
#define DORVANE_CORE_DEPENDENT_LIST_H_

#include <cstddef>
#include <vector>

class c4_Sequence;

class c4_DependentList {
 public:
  int count() const { return static_cast<int>(entries_.size()); }
  c4_Sequence* at(int index) const {
    return entries_[static_cast<size_t>(index)];
  }

  void add(c4_Sequence* seq) { entries_.push_back(seq); }
  // Removes seq; reports whether entries remain (true when seq was absent).
  bool remove(c4_Sequence* seq);

 private:
  std::vector<c4_Sequence*> entries_;
};

#endif  // DORVANE_CORE_DEPENDENT_LIST_H_
