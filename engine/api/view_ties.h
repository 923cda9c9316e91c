// ViewTies: what a View needs besides its rows. A view of a storage needs
// the storage's root table alive, a nested view the table it belongs to,
// and a computed view everything the views it reads need; and a computed
// view takes only some changes, or none. A View, its copies and its rows
// share one ViewTies (counted uses, like the engine's sequences), so a
// nested view taken from any of their rows gets the same ties.
//
// Snapshot results (groupings, set operations, joins) keep row positions
// into the views they read; their ties record those views' row counts,
// and such a result shows no rows once a source has fewer rows than when
// it was made, rather than reading rows that are gone.

#ifndef DORVANE_API_VIEW_TIES_H_
#define DORVANE_API_VIEW_TIES_H_

#include <initializer_list>
#include <vector>

#include "core/sequence.h"
#include "dorvane/view.h"

namespace dorvane {
namespace internal {

// Which changes a view takes, from most to fewest.
enum class Changes : unsigned char {
  kAll,        // cell writes, new columns, inserted, removed, moved rows
  kCellsOnly,  // cell writes only
  kNone,
};

class ViewTies {
 public:
  ViewTies(const ViewTies&) = delete;
  ViewTies& operator=(const ViewTies&) = delete;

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
  // The same as computed, and each of snapshotOf's rows must keep at least
  // the row count it has now.
  static ViewTies* snapshot(std::initializer_list<const ViewTies*> sources,
                            std::initializer_list<c4_Sequence*> snapshotOf);

  Changes changes() const { return changes_; }
  // No snapshot source has lost rows.
  bool intact() const;

 private:
  friend void retain(ViewTies* ties);
  friend void release(ViewTies* ties);

  // A sequence whose row count must not fall below rows.
  struct Guard {
    c4_Sequence* seq;  // one reference
    int rows;
  };

  explicit ViewTies(Changes changes) : changes_(changes) {}
  ~ViewTies();
  void holdTable(c4_Sequence* table);
  void holdGuard(c4_Sequence* seq, int rows);
  void absorb(const ViewTies& other);
  // This object, or null (deleting it) when it holds nothing and takes
  // every change.
  ViewTies* orNullWhenEmpty();

  int uses_ = 0;
  Changes changes_;
  std::vector<c4_Sequence*> tables_;  // one reference each
  std::vector<Guard> guards_;
};

// The fewer of two sets of changes.
inline Changes fewer(Changes a, Changes b) { return a > b ? a : b; }

// The rows a view of rows with these ties shows: none once a snapshot
// source has lost rows.
inline int shownRows(c4_Sequence& rows, const ViewTies* ties) {
  return ties == nullptr || ties->intact() ? rows.rowCount() : 0;
}

// The changes a view with these ties takes (all without ties).
inline Changes changesOf(const ViewTies* ties) {
  return ties == nullptr ? Changes::kAll : ties->changes();
}

}  // namespace internal
}  // namespace dorvane

#endif  // DORVANE_API_VIEW_TIES_H_
