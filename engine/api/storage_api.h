// The storage API: Dorvane datafiles for C++ programs, on top of the
// table API (core/table_api.h).
//
// A Storage is a set of named tables (views) kept in one datafile. It is
// opened on a file, its tables are defined by structure descriptions and
// then read and written through Table and Row; commit() writes the
// changes to the file and rollback() returns to the last committed state:
//
//   using namespace dorvane;
//   Storage db = Storage::open("people.dvf", OpenMode::kReadWrite);
//   Table people = db.define("people[name:S,age:I]");
//   NewRow row;
//   row.setText(Field("name", Type::kText), "alice");
//   people.append(row);
//   if (!db.commit()) ...                 // I/O error: nothing was lost
//
//   Storage again = Storage::open("people.dvf", OpenMode::kReadOnly);
//   std::optional<Table> found = again.view("people");
//
// Open modes: kReadOnly never writes the file (commit() reports false);
// kReadWrite reuses free space inside the file; kAppendOnly only ever
// appends to it. A file that does not exist is created, except in
// kReadOnly; a file that holds no datafile opens empty, and the first
// commit appends a datafile to it.
//
// A commit either completes or leaves the file with its previous content:
// after a crash or power loss at any point the file opens as the last
// committed state or the new one. Tables taken from a storage stay valid
// across commits; after rollback() take them again (earlier ones keep
// their rows in memory but no longer belong to the storage).
//
// Errors are return values: false from commit, rollback and the stream
// operations, an empty optional from view().

#ifndef DORVANE_API_STORAGE_API_H_
#define DORVANE_API_STORAGE_API_H_

#include <optional>
#include <string>
#include <vector>

#include "api/table_api.h"
#include "persist/storage_root.h"

namespace dorvane {

enum class OpenMode {
  kReadOnly = 0,
  kReadWrite = 1,
  kAppendOnly = 2,
};

class Storage {
 public:
  // A storage in memory, with no file: nothing can be committed.
  Storage() = default;
  static Storage open(const char* path, OpenMode mode);

  // A file is open (false for a storage in memory, and for a missing file
  // opened read-only).
  bool hasFile() const;

  // The structure of all views, e.g. "people[name:S,age:I],tags[tag:S]".
  std::string description() const;
  // The names of the views, in order.
  std::vector<std::string> viewNames() const;
  // The view of that name (ignoring case), or nothing.
  std::optional<Table> view(const char* name) const;
  // Defines a view, e.g. "people[name:S,age:I]", or redefines it (columns
  // are matched by name and keep their values; new ones start with
  // default values) and returns it.
  Table define(const char* description);
  // Removes a view and its rows; the next commit no longer writes them.
  void drop(const char* name);

  // Writes the changes since the last commit or open. False when nothing
  // could be written (read-only, in memory, I/O error, or the datafile
  // would reach 2 GiB); the changes then stay in memory.
  bool commit();
  // Returns to the last committed state.
  bool rollback();
  // Whether the storage commits by itself when the last handle on it goes
  // away (off by default).
  void setAutoCommit(bool on);

  // Writes the whole storage as one datafile to a file at path (replaced),
  // or replaces the storage's content by the datafile in the file at path.
  bool saveTo(const char* path) const;
  bool loadFrom(const char* path);

  // The engine's storage object, for what this API does not cover.
  c4_StorageRoot& root() { return root_; }

 private:
  explicit Storage(const c4_StorageRoot& root) : root_(root) {}

  c4_StorageRoot root_;
};

}  // namespace dorvane

#endif  // DORVANE_API_STORAGE_API_H_
