// Dorvane storages: named views kept together in one datafile.
//
// A Storage is opened on a file, its views are defined by structure
// descriptions, read and changed through View and Row (view.h), and
// commit() writes the changes to the file:
//
//   Result<Storage> db = Storage::open("people.dvf", OpenMode::kReadWrite);
//   if (!db.ok()) return db.status();
//   View people = db->define("people[name:S,age:I]").value();
//   ... change rows ...
//   Status s = db->commit();          // on error nothing is lost: the
//                                     // changes stay in memory
//
// Open modes:
//   kReadOnly   the file is never written; commit() reports kReadOnly. A
//               missing file is kNotFound.
//   kReadWrite  commits reuse free space inside the datafile; a missing
//               file is created.
//   kExtend     commits only ever append to the file (earlier generations
//               stay intact behind the new one); a missing file is
//               created.
// A file that holds no datafile (or whose end holds none, such as an
// executable) opens empty, and the first commit appends a datafile to it.
// A file that begins as a datafile but holds no complete commit (cut
// short) is kDamaged in every mode; bytes appended after a datafile are
// passed over.
//
// Locking. While a storage is open it locks its file: exclusively in
// kReadWrite and kExtend, shared in kReadOnly. An open that conflicts with
// a storage of this or another process fails at once with kLocked; any
// number of read-only storages may share a file.
//
// Durability. A commit either completes or leaves the file as it was:
// after a crash or power loss at any point the file opens as the last
// committed state or the new one. rollback() returns to the last commit.
// Views taken from a storage stay valid across commits; after rollback()
// take them again (earlier handles keep their rows in memory but no
// longer belong to the storage).
//
// Copies of a Storage are handles on the same storage, which closes when
// the last handle and the last view taken from it are gone; with
// automatic commit on, it commits then.
//
// Whole datafiles also move through files and streams: saveTo() writes the
// storage as one datafile, loadFrom() replaces the storage's content by
// the datafile read (to be committed into the storage's own file).

#ifndef DORVANE_STORAGE_H_
#define DORVANE_STORAGE_H_

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dorvane/status.h"
#include "dorvane/view.h"

namespace dorvane {

namespace internal {
struct StorageData;
}  // namespace internal

enum class OpenMode {
  kReadOnly,
  kReadWrite,
  kExtend,
};

class Storage {
 public:
  // A storage in memory, with no file: it cannot commit (kNoFile), but it
  // can be saved to a file or stream.
  Storage();
  static Result<Storage> open(const std::string& path, OpenMode mode);

  // A file is open (false for a storage in memory).
  bool hasFile() const;

  // The structure of all views, e.g. "people[name:S,age:I],tags[tag:S]".
  std::string description() const;
  // The names of the views, in order.
  std::vector<std::string> viewNames() const;
  // The view of that name (ignoring case); kNotFound when there is none.
  Result<View> view(std::string_view name) const;
  // Defines a view, "name[fields]" such as "people[name:S,age:I]", or
  // redefines it (columns are matched by name and keep their values, new
  // ones start with default values), and returns it. kInvalidArgument for
  // text of another form.
  Result<View> define(std::string_view description);
  // Removes a view and its rows; the next commit no longer writes them.
  Status drop(std::string_view name);

  // Writes the changes since the last commit or open (into the log when
  // one is attached, see setAside). kReadOnly, kNoFile,
  // kIoError (the message names the system's reason) or kTooLarge (the
  // datafile would reach 2 GiB); the changes then stay in memory.
  Status commit();
  // Returns to the last committed state. kNoFile in memory; kIoError when
  // the datafile could not be read again.
  Status rollback();
  // Commit aside: from now on commit() writes the changes into a log kept
  // in the storage aside (its view "_C") instead of into this storage's
  // file, which stays unchanged, so a storage opened kReadOnly can commit.
  // The storage is reloaded with the log applied: uncommitted changes go,
  // and views must be taken again. aside.commit() keeps the log; opening
  // both again later and calling setAside again brings the changes back.
  // kNoFile in memory; kInvalidArgument when aside is this storage or
  // keeps its own commits here (directly or through further logs).
  Status setAside(Storage& aside);
  // Drops the log and returns to the file's own last commit.
  Status dropAside();
  // Whether a log is attached.
  bool hasAside() const;
  // A full commit: the changes and everything held in the log go into the
  // file itself (kReadOnly unless it was opened for writing), which then
  // no longer needs the log; the log stays attached.
  Status commitFull();

  // Whether the storage commits by itself when its last handle goes away
  // (off by default; errors then go unreported).
  void setAutoCommit(bool on);

  // Writes the whole storage as one datafile to a file (replaced) or to
  // a stream.
  Status saveTo(const std::string& path) const;
  Status saveTo(std::ostream& out) const;
  // Replaces the storage's content by the datafile held in a file or
  // read from a stream; kInvalidArgument (nothing changed) when it holds
  // no readable datafile.
  Status loadFrom(const std::string& path);
  Status loadFrom(std::istream& in);

 private:
  friend struct internal::Access;
  explicit Storage(std::shared_ptr<internal::StorageData> data)
      : data_(std::move(data)) {}

  // Shared by all copies, so that a rollback moves them all to the new
  // root.
  std::shared_ptr<internal::StorageData> data_;
};

}  // namespace dorvane

#endif  // DORVANE_STORAGE_H_
