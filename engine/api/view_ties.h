// ViewTies: what a View needs besides its rows. A view of a storage needs
// the storage's root table alive, a nested view the table it belongs to,
// and a computed view everything the views it reads need; and a computed
// view takes only some changes, or none. A View, its copies and its rows
// share one ViewTies (counted uses, like the engine's sequences), so a
// nested view taken from any of their rows gets the same ties.

#ifndef DORVANE_API_VIEW_TIES_H_
#define DORVANE_API_VIEW_TIES_H_

#include <initializer_list>
#include <vector>

#include "dorvane/view.h"

class c4_Sequence;

namespace dorvane {
namespace internal {

// Which changes a view takes, from most to fewest.
enum class Changes : unsigned char {
  kAll,        // cell writes, new columns, inserted, removed, moved rows
  kCellsOnly,  // cell writes only
  kNone,
};

class ViewTies : public ViewTiesUses {
 public:
  // The ties behind uses (or null).
  static ViewTies* of(ViewTiesUses* uses) {
    return static_cast<ViewTies*>(uses);
  }

  // The ties of a view of rows taken from a table: the outermost table
  // holding rows when it is nested, plus what outer (the ties of the view
  // rows was read from, or null) holds, taking the changes outer takes
  // (all when null, none when outer takes none). Null when nothing is
  // needed.
  static ViewTies* ofRows(c4_Sequence* rows, const ViewTies* outer);
  // The ties of a view computed from views with the given ties (nulls
  // allowed): all they hold, taking the fewest changes among changes and
  // theirs. Null when nothing is needed.
  static ViewTies* computed(std::initializer_list<const ViewTies*> sources,
                            Changes changes);
  Changes changes() const { return changes_; }

 private:
  friend void destroy(ViewTiesUses* ties);

  explicit ViewTies(Changes changes) : changes_(changes) {}
  ~ViewTies();
  void holdTable(c4_Sequence* table);
  void absorb(const ViewTies& other);
  // This object, or null (deleting it) when it holds nothing and takes
  // every change.
  ViewTies* orNullWhenEmpty();

  int uses_ = 0;
  Changes changes_;
  std::vector<c4_Sequence*> tables_;  // one reference each
};

// The fewer of two sets of changes.
inline Changes fewer(Changes a, Changes b) { return a > b ? a : b; }

// The changes a view with these ties takes (all without ties).
inline Changes changesOf(const ViewTies* ties) {
  return ties == nullptr ? Changes::kAll : ties->changes();
}

}  // namespace internal
}  // namespace dorvane

#endif  // DORVANE_API_VIEW_TIES_H_
