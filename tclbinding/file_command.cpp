// dv::file: opening, listing, committing, rolling back and closing
// storages under tags, and where a datafile in a file ends.
//
//   dv::file open                         tag and file name of each storage
//   dv::file open tag ?file? ?flag ...?   flags -readonly -extend -nocommit
//                                         -shared, read from the end
//   dv::file end file                     where the datafile in file ends
//   dv::file close|commit|rollback|views|autocommit|space tag ...
//   dv::file load|save tag channel        whole datafiles through channels
//   dv::file aside tag tag2               tag's commits go into tag2
//
// Every option but open and end finds its storage by the first path word
// of the third word, so "dv::file close db.people" closes db. Options that
// change a storage return the third word itself.
//
// A storage on a file is locked while open: one that can commit
// exclusively, a read-only one shared. An open that conflicts fails at
// once with "file locked by another process", or "file already open under
// another tag" when the conflict is within this process. A file that
// begins with a datafile header but holds no complete commit fails with
// "damaged datafile: no complete commit found", in every mode.
//
// Closing a storage with automatic commit on commits first; when that
// fails, close fails as commit does and the storage stays open, so that
// the script can commit again or roll back. Where the system gave a reason
// ("file open failed", "I/O error during commit"), errorCode holds it as
// for Tcl's own file commands: POSIX ENOSPC {no space left on device}.
// load and save are in file_transfer_command.cpp.
//
// After "dv::file aside db log", commits of db (but "-full" ones) go into
// the storage log instead of into db's file, which stays untouched (db may
// be open -readonly), and db is reloaded with what log holds; log's own
// commits keep them. Attaching again after reopening both brings the
// changes back. Closing log lets db go of it, keeping db's content in
// memory; closing db ends its use of log; "dv::file rollback db -full"
// drops it and shows db's file alone.

#include <cstdint>
#include <cstring>
#include <vector>

#include "persist/storage_root.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/path_words.h"

namespace {

const char* const kFileOptions[] = {"open",     "end",        "close", "commit",
                                    "rollback", "load",       "save",  "views",
                                    "aside",    "autocommit", "space", nullptr};
enum FileOption {
  kOpen,
  kEnd,
  kClose,
  kCommit,
  kRollback,
  kLoad,
  kSave,
  kViews,
  kAside,
  kAutocommit,
  kSpace
};

const char* const kOpenFlags[] = {"-readonly", "-extend", "-nocommit",
                                  "-shared", nullptr};
enum OpenFlag { kReadOnly, kExtend, kNoCommit, kShared };

// A Tcl text in the system's encoding.
c4_Str ToSystem(Tcl_Obj* obj) {
  int length = 0;
  const char* text = Tcl_GetStringFromObj(obj, &length);
  Tcl_DString converted;
  Tcl_UtfToExternalDString(nullptr, text, length, &converted);
  c4_Str result(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return result;
}

Tcl_Obj* FromSystem(const c4_Str& text) {
  Tcl_DString converted;
  Tcl_ExternalToUtfDString(nullptr, text.text(), text.length(), &converted);
  Tcl_Obj* result = Tcl_NewStringObj(Tcl_DStringValue(&converted),
                                     Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return result;
}

bool IsExactly(Tcl_Obj* obj, const char* word) {
  return std::strcmp(Tcl_GetString(obj), word) == 0;
}

}  // namespace

int DvTcl::FileCmd() {
  int option = getIndex(objv_[1], kFileOptions);
  if (error() != TCL_OK) return error();
  if (option == kOpen && objc_ == 2) return fileListing();
  if (objc_ < 3) return usageError();
  if (option == kEnd) return fileEnd();

  int length = 0;
  const char* text = Tcl_GetStringFromObj(objv_[2], &length);
  DvWorkspace::Item* item = workspace()->findItem(DvTagWord(text, length));
  if (option == kOpen) return fileOpen(item);
  if (item == nullptr) return fail("no storage with this name");

  c4_StorageRoot& storage = item->storage();
  bool full = objc_ > 3 && IsExactly(objv_[3], "-full");
  switch (option) {
    case kClose:
      // The workspace's own storage holds the temporary rows.
      if (item->slot() == 0) return fail("cannot close temporary dataset");
      if (!workspace()->closeItem(item))
        return failSystem("I/O error during commit", storage.systemError());
      break;
    case kCommit:
      if (!storage.hasFile()) return fail("cannot commit temporary dataset");
      item->refreshPaths();
      if (!storage.commit(full))
        return failSystem("I/O error during commit", storage.systemError());
      break;
    case kRollback:
      if (!storage.hasFile()) return fail("cannot rollback temporary dataset");
      item->refreshPaths();
      storage.rollback(full);
      break;
    case kViews: {
      Tcl_Obj* names = Tcl_NewObj();
      for (int i = 0; i < storage.propertyCount(); ++i) {
        Tcl_ListObjAppendElement(
            nullptr, names,
            Tcl_NewStringObj(storage.nthProperty(i).propName().text(), -1));
      }
      Tcl_SetObjResult(interp(), names);
      return TCL_OK;
    }
    case kAutocommit:
      if (objc_ != 3) return fail("dv::file autocommit: too many args");
      storage.autoCommit(true);
      break;
    case kSpace:
      return fileSpace(item);
    case kLoad:
      return fileLoad(item);
    case kSave:
      return fileSave(item);
    case kAside:
      return fileAside(item);
  }
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}

int DvTcl::fileListing() {
  Tcl_Obj* list = Tcl_NewObj();
  for (int slot = 1; slot < workspace()->itemCount(); ++slot) {
    DvWorkspace::Item* item = workspace()->nthItem(slot);
    if (item == nullptr) continue;
    Tcl_ListObjAppendElement(
        nullptr, list,
        Tcl_NewStringObj(item->tag().text(), item->tag().length()));
    Tcl_ListObjAppendElement(nullptr, list, FromSystem(item->fileName()));
  }
  Tcl_SetObjResult(interp(), list);
  return TCL_OK;
}

// Only the end scan runs: the file is neither opened as a storage nor
// changed.
int DvTcl::fileEnd() {
  const int end = c4_StorageRoot::datafileEnd(ToSystem(objv_[2]).text());
  if (end == c4_StorageRoot::kNoFile) return fail("no such file");
  if (end < 0) return fail("not a Dorvane datafile");
  Tcl_SetObjResult(interp(), Tcl_NewIntObj(end));
  return TCL_OK;
}

// Flags are taken from the end while more than two words remain and the
// last one begins with "-"; the tag is the whole third word and the file
// name the fourth, when there is one.
int DvTcl::fileOpen(DvWorkspace::Item* item) {
  if (item != nullptr) return fail("file already open");
  c4_OpenMode mode = c4_OpenMode::kReadWrite;
  bool autoCommit = true;
  bool shared = false;
  int words = objc_;
  while (words > 2 && Tcl_GetString(objv_[words - 1])[0] == '-') {
    switch (getIndex(objv_[--words], kOpenFlags)) {
      case kReadOnly:
        mode = c4_OpenMode::kReadOnly;
        break;
      case kExtend:
        mode = c4_OpenMode::kExtend;
        break;
      case kNoCommit:
        autoCommit = false;
        break;
      case kShared:
        shared = true;
        break;
      default:
        return error();
    }
  }
  int tagLength = 0;
  const char* tag = Tcl_GetStringFromObj(objv_[2], &tagLength);
  // Paths find a storage by their first word: any other tag could never
  // be named again, not even to close the storage.
  if (!DvIsPathWord(tag, tagLength)) return fail("invalid storage tag");
  c4_Str fileName = words >= 4 ? ToSystem(objv_[3]) : c4_Str();
  DvWorkspace::OpenRefusal refusal;
  DvWorkspace::Item* opened = workspace()->addItem(
      c4_Str(tag, tagLength), fileName, mode, shared, &refusal);
  if (opened == nullptr) return openRefused(refusal);
  if (!fileName.isEmpty() && mode != c4_OpenMode::kReadOnly && autoCommit)
    opened->storage().autoCommit(true);
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}

int DvTcl::openRefused(const DvWorkspace::OpenRefusal& refusal) {
  switch (refusal.problem) {
    case c4_StorageRoot::kLockedElsewhere:
      return failSystem("file locked by another process", refusal.systemError);
    case c4_StorageRoot::kLockedHere:
      return fail("file already open under another tag");
    case c4_StorageRoot::kDamaged:
      return fail("damaged datafile: no complete commit found");
    default:
      return failSystem("file open failed", refusal.systemError);
  }
}

// The free space inside the datafile: 0, the start and end of each free
// block, then the allocation limit.
int DvTcl::fileSpace(DvWorkspace::Item* item) {
  std::vector<int32_t> bounds;
  if (!item->storage().freeSpaceBounds(&bounds))
    return fail("storage is not persistent");
  Tcl_Obj* list = Tcl_NewObj();
  for (int32_t bound : bounds)
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(bound));
  Tcl_SetObjResult(interp(), list);
  return TCL_OK;
}

// The storage named by the fourth word keeps item's commits from now on.
// Attaching reloads item, like a rollback.
int DvTcl::fileAside(DvWorkspace::Item* item) {
  if (objc_ != 4) return fail("dv::file aside: needs 2 storage args");
  int length = 0;
  const char* text = Tcl_GetStringFromObj(objv_[3], &length);
  DvWorkspace::Item* other = workspace()->findItem(DvTagWord(text, length));
  if (other == nullptr) return fail("no storage with this name");
  c4_StorageRoot& storage = item->storage();
  if (!storage.hasFile()) return fail("cannot commit temporary dataset");
  item->refreshPaths();
  if (!storage.setAside(other->storage()))
    return fail("dv::file aside: a storage cannot keep its own commits");
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}
