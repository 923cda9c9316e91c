// c4_StorageRoot: a storage, i.e. a view on the root table of a datafile.
// The root has exactly one row; every top-level view of the storage is a
// subview property (type V) of that row.
//
//   c4_StorageRoot db("people.dvf", c4_OpenMode::kReadWrite);  // or create
//   c4_ViewHandle people = db.getAs("people[name:S,age:I]");
//   ... change rows ...
//   db.commit();                                   // or db.rollback()
//
// Storages come in three kinds: on a file (opened by path in a
// c4_OpenMode, open_mode.h), on a strategy given by the caller, and in memory
// (no file, nothing can be committed). A file that holds no datafile
// opens empty; its first commit appends a datafile to it.
//
// The object has no state of its own: copies are handles on the same
// storage, and the storage lives as long as some handle or view holds its
// root. A rollback replaces the root: views taken from the old root no
// longer belong to the storage (they keep their rows, without stored
// columns). Destroying the last holder of the root commits first when
// automatic commit is on.

#ifndef DORVANE_PERSIST_STORAGE_ROOT_H_
#define DORVANE_PERSIST_STORAGE_ROOT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/str.h"
#include "core/view_handle.h"
#include "persist/open_mode.h"

class c4_FieldDef;
class c4_HandlerSeq;
class c4_Persist;
class c4_Stream;
class c4_Strategy;

class c4_StorageRoot : public c4_ViewHandle {
 public:
  // An in-memory storage: nothing is loaded and nothing can be committed.
  c4_StorageRoot();
  // A storage on strategy (deleted with the storage when owned), loaded
  // from the datafile the strategy holds.
  c4_StorageRoot(c4_Strategy* strategy, bool owned, c4_OpenMode mode);
  // A storage on the file at path. A missing file opened read-only gives
  // an empty storage that cannot commit; in the other modes it is created.
  c4_StorageRoot(const char* path, c4_OpenMode mode);
  // The storage view belongs to, when view is a storage's root; otherwise
  // a new in-memory storage.
  explicit c4_StorageRoot(const c4_ViewHandle& view);

  c4_Strategy* strategy() const;
  c4_Persist* persist() const;

  // The root's structure description without the enclosing brackets, for
  // example "people[name:S,age:I],tags[tag:S]"; with a name, the field
  // list of that top-level view.
  c4_Str description(const char* name = nullptr) const;
  // Restructures the storage to the field list (no enclosing brackets).
  // False, with nothing changed, when the list gives a property of a table
  // that holds rows another type (see canDefine).
  bool setStructure(const char* text);
  // The top-level view name (added to the root's columns, without changing
  // the description, when missing); an empty view when the name belongs to
  // a column that is not a view.
  c4_ViewHandle view(const char* name) const;
  // "name[fields]" defines or redefines the top-level view name and
  // returns it (an unchanged definition, in any letter case, changes
  // nothing); a bare "name" drops that view with its rows and returns an
  // empty view. A definition canDefine refuses changes nothing and returns
  // an empty view.
  c4_ViewHandle getAs(const char* text);
  // Whether getAs may apply the definition text: false when it would give
  // a property another type in a view (or subview) that holds rows. The
  // column would keep its values in the old type while the description a
  // commit stores gives the new one, so the values could not be read back;
  // rather than convert them, which may lose data, such a change is
  // refused. In a table without rows the column is simply replaced.
  bool canDefine(const char* text) const;

  // False when the strategy is not valid; otherwise c4_Persist::Commit.
  bool commit(bool full = false);
  // Reloads the last committed state; this handle moves to the new root.
  // False when the strategy is not valid or the reload failed.
  bool rollback(bool full = false);
  // Turns automatic commit on or off; returns whether it was on.
  bool autoCommit(bool flag = true);
  // Commit aside (persist/aside/aside_log.h): the storage's commits (but
  // full ones) go into a log in the storage other instead of into its
  // datafile, and loading applies the log. The storage is reloaded with the
  // log applied, and this handle moves to the new root. False, with
  // nothing changed, when the storage has no file or other is this
  // storage or stores its own log here (c4_Persist::setAside).
  bool setAside(const c4_StorageRoot& other);
  // Whether a log is attached.
  bool hasAside() const;
  // Lets go of the log, keeping the storage's content in memory.
  void detachAside();
  // Whether the log of some storage lies in this one.
  bool keepsAside() const;
  // Lets every storage whose log lies in this one go of it (this storage
  // is closing).
  void detachAsideUsers();

  // Replaces the storage's content by a copy of the datafile the stream
  // holds. False (nothing changed) when nothing could be loaded.
  bool loadFrom(c4_Stream& stream);
  // Writes the storage as a whole datafile to the stream.
  bool saveTo(c4_Stream& stream) const;
  // The number of free blocks inside the datafile and (in *bytes) their
  // total size; -1 without a free-space map (read-only and extend modes).
  int freeSpace(int64_t* bytes = nullptr) const;

  // --- What lies beneath, for callers that must not depend on the
  // datafile's layout or on strategies ---

  // True when the storage lies on something that holds bytes: a file that
  // could be opened, or a valid strategy given by the caller. False for
  // in-memory storages and for a missing file opened in mode 0.
  bool hasFile() const;
  // The free space inside the datafile as a list of positions: 0, then
  // the start and the end of each free block in ascending order, then the
  // allocation limit (everything from it on is free). False, with *bounds
  // untouched, without a free-space map (modes 0 and 2).
  bool freeSpaceBounds(std::vector<int32_t>* bounds) const;

  // Why a storage on a file is not what was asked for.
  enum Problem {
    kNoProblem,
    kOpenFailed,       // the file could not be opened or created
    kLockedHere,       // a storage of this process holds a conflicting lock
    kLockedElsewhere,  // another process holds a conflicting lock
    kDamaged,          // it begins with a datafile header, but no generation
                       // can be found: the storage is empty and refuses
                       // to commit
  };
  Problem problem() const;
  // The operating-system error code (errno) behind a failed open (also
  // EWOULDBLOCK for kLockedElsewhere) or the last failed commit, or 0.
  int systemError() const;
  // Commits as destroying the last holder of the storage would: when
  // automatic commit is on and the storage can commit. For closing: the
  // commit's failure can then still be reported and the storage kept.
  // True when the commit succeeded (automatic commit is then off, so that
  // closing commits nothing more) or there was nothing to commit; false,
  // with automatic commit still on, when it failed.
  bool commitBeforeClose();

  // datafileEnd's results when no end is found.
  static constexpr int kNoFile = -2;      // no file to open at path
  static constexpr int kNoDatafile = -1;  // the file holds no datafile
  // Where the datafile at the end of the file at path ends, as a position
  // in the file, found by scanning back over its end records. The file is
  // opened read-only and not loaded or changed.
  static int datafileEnd(const char* path);

 private:
  // A new root table with its c4_Persist, not yet loaded.
  static c4_HandlerSeq* makeRoot(c4_Strategy* strategy, bool owned,
                                 c4_OpenMode mode);
  static c4_HandlerSeq* openFile(const char* path, c4_OpenMode mode);
  static c4_HandlerSeq* rootOf(const c4_ViewHandle& view);
  std::string structureWith(const c4_FieldDef& field) const;
  c4_HandlerSeq& root() const;
};

#endif  // DORVANE_PERSIST_STORAGE_ROOT_H_
