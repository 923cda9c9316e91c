// The Tcl_Filesystem of mounted images; see image_filesystem.h.

#include "runtime/image_filesystem.h"

#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/image_channel.h"
#include "runtime/image_mounts.h"

namespace {

// A path resolved against the mount table. The table stays locked while
// this lives.
struct Resolved {
  std::unique_lock<std::recursive_mutex> hold;
  std::shared_ptr<ImageTree> tree;
  std::string point;
  std::string path;  // relative to the image's root
  bool found = false;
  ImageNode node;
};

// Resolves pathObj and locks the mount table; false when it lies in no
// mount. The path is normalized before the lock is taken: normalizing calls
// back into this file system (NormalizePath) while Tcl holds locks of its
// own.
bool Resolve(Tcl_Obj* pathObj, Resolved* resolved) {
  Tcl_Obj* normalized = Tcl_FSGetNormalizedPath(nullptr, pathObj);
  if (normalized == nullptr) return false;
  resolved->hold =
      std::unique_lock<std::recursive_mutex>(ImageMounts::instance().lock());
  const ImageMounts::Mount* mount =
      ImageMounts::instance().find(Tcl_GetString(normalized), &resolved->path);
  if (mount == nullptr) return false;
  resolved->tree = mount->tree;
  resolved->point = mount->point;
  resolved->found = resolved->tree->find(resolved->path, &resolved->node);
  return true;
}

int Fail(int error) {
  Tcl_SetErrno(error);
  return -1;
}

// The relative path's directory part ("" for a name at the root).
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

int PathInFilesystem(Tcl_Obj* pathObj, ClientData* clientData) {
  ImageMounts& mounts = ImageMounts::instance();
  {
    std::lock_guard<std::recursive_mutex> hold(mounts.lock());
    if (mounts.empty()) return -1;
  }
  Tcl_Obj* normalized = Tcl_FSGetNormalizedPath(nullptr, pathObj);
  if (normalized == nullptr) return -1;
  std::lock_guard<std::recursive_mutex> hold(mounts.lock());
  std::string relative;
  if (mounts.find(Tcl_GetString(normalized), &relative) == nullptr) return -1;
  *clientData = nullptr;
  return TCL_OK;
}

Tcl_Obj* Separator(Tcl_Obj*) { return Tcl_NewStringObj("/", 1); }

// Paths inside an image hold no links and no "." or "..": once in a
// mount, the whole path is normalized.
int NormalizePath(Tcl_Interp*, Tcl_Obj* pathObj, int nextCheckpoint) {
  int length = 0;
  const char* path = Tcl_GetStringFromObj(pathObj, &length);
  std::lock_guard<std::recursive_mutex> hold(ImageMounts::instance().lock());
  std::string relative;
  if (ImageMounts::instance().find(path, &relative) == nullptr) {
    return nextCheckpoint;
  }
  return length;
}

void FillStat(const Resolved& at, Tcl_StatBuf* buf) {
  std::memset(buf, 0, sizeof(*buf));
  const bool writable = at.tree->writable();
  const int64_t time =
      at.node.isDir() ? at.tree->mountTime() : at.tree->fileDate(at.node);
  buf->st_mode = at.node.isDir() ? S_IFDIR | (writable ? 0755 : 0555)
                                 : S_IFREG | (writable ? 0644 : 0444);
  buf->st_nlink = at.node.isDir() ? 2 : 1;
  buf->st_size = at.node.isDir() ? 0 : at.tree->fileSize(at.node);
  buf->st_uid = getuid();
  buf->st_gid = getgid();
  buf->st_atime = buf->st_mtime = buf->st_ctime = time;
  buf->st_blksize = 4096;
  buf->st_blocks = (buf->st_size + 511) / 512;
  buf->st_dev = dev_t(std::hash<std::string>()(at.point) & 0xFFFFFFF);
  buf->st_ino = ino_t(at.node.dir) * 65536 + ino_t(at.node.file + 1);
}

int Stat(Tcl_Obj* pathObj, Tcl_StatBuf* buf) {
  Resolved at;
  if (!Resolve(pathObj, &at) || !at.found) return Fail(ENOENT);
  FillStat(at, buf);
  return 0;
}

int Access(Tcl_Obj* pathObj, int mode) {
  Resolved at;
  if (!Resolve(pathObj, &at) || !at.found) return Fail(ENOENT);
  if ((mode & W_OK) && !at.tree->writable()) return Fail(EROFS);
  if ((mode & X_OK) && !at.node.isDir()) return Fail(EACCES);
  return 0;
}

Tcl_Channel OpenFileChannel(Tcl_Interp* interp, Tcl_Obj* pathObj, int mode,
                            int) {
  int error = ENOENT;
  Tcl_Channel channel = nullptr;
  {
    Resolved at;
    if (Resolve(pathObj, &at)) {
      channel = OpenImageChannel(at.tree, at.path, mode, &error);
    }
  }
  if (channel == nullptr) {
    Tcl_SetErrno(error);
    if (interp != nullptr) {
      Tcl_AppendResult(interp, "couldn't open \"", Tcl_GetString(pathObj),
                       "\": ", Tcl_PosixError(interp), nullptr);
    }
  }
  return channel;
}

// Whether a node of the given kind and name passes glob's -types.
bool MatchesTypes(const Tcl_GlobTypeData* types, bool isDir, bool writable) {
  if (types == nullptr) return true;
  if (types->macType != nullptr || types->macCreator != nullptr) return false;
  if (types->type != 0) {
    const int wanted = isDir ? TCL_GLOB_TYPE_DIR : TCL_GLOB_TYPE_FILE;
    if ((types->type & wanted) == 0) return false;
  }
  const int perm = types->perm;
  if ((perm & TCL_GLOB_PERM_RONLY) && writable) return false;
  if ((perm & TCL_GLOB_PERM_W) && !writable) return false;
  if ((perm & TCL_GLOB_PERM_X) && !isDir) return false;
  return true;
}

// Adds the mount points that lie directly in the directory pathObj and
// match the pattern: how Tcl lists mounts inside another file system's
// directories.
void MatchMounts(Tcl_Obj* result, Tcl_Obj* pathObj, const char* pattern) {
  Tcl_Obj* normalized = Tcl_FSGetNormalizedPath(nullptr, pathObj);
  if (normalized == nullptr || pattern == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(ImageMounts::instance().lock());
  for (const std::string& point :
       ImageMounts::instance().pointsIn(Tcl_GetString(normalized))) {
    const std::string tail = point.substr(point.rfind('/') + 1);
    if (!Tcl_StringCaseMatch(tail.c_str(), pattern, 0)) continue;
    Tcl_Obj* name = Tcl_NewStringObj(tail.c_str(), -1);
    Tcl_ListObjAppendElement(nullptr, result,
                             Tcl_FSJoinToPath(pathObj, 1, &name));
  }
}

int MatchInDirectory(Tcl_Interp*, Tcl_Obj* result, Tcl_Obj* pathObj,
                     const char* pattern, Tcl_GlobTypeData* types) {
  if (types != nullptr && (types->type & TCL_GLOB_TYPE_MOUNT)) {
    MatchMounts(result, pathObj, pattern);
    return TCL_OK;
  }
  Resolved at;
  if (!Resolve(pathObj, &at) || !at.found) return TCL_OK;
  const bool writable = at.tree->writable();
  if (pattern == nullptr) {
    if (MatchesTypes(types, at.node.isDir(), writable)) {
      Tcl_ListObjAppendElement(nullptr, result, pathObj);
    }
    return TCL_OK;
  }
  if (!at.node.isDir()) return TCL_OK;
  const bool onlyHidden =
      types != nullptr && (types->perm & TCL_GLOB_PERM_HIDDEN);
  const bool hiddenToo = onlyHidden || pattern[0] == '.';
  for (const ImageTree::Child& child : at.tree->children(at.node.dir)) {
    const bool hidden = child.name[0] == '.';
    if ((hidden && !hiddenToo) || (!hidden && onlyHidden)) continue;
    if (!Tcl_StringCaseMatch(child.name.c_str(), pattern, 0)) continue;
    if (!MatchesTypes(types, child.node.isDir(), writable)) continue;
    Tcl_Obj* name = Tcl_NewStringObj(child.name.c_str(), -1);
    Tcl_ListObjAppendElement(nullptr, result,
                             Tcl_FSJoinToPath(pathObj, 1, &name));
  }
  return TCL_OK;
}

// Resolves a path for a change: a writable image, and a parent directory
// that exists. 0 or an errno value.
int ResolveForChange(Tcl_Obj* pathObj, Resolved* at, ImageNode* parent) {
  if (!Resolve(pathObj, at)) return ENOENT;
  if (!at->tree->writable()) return EROFS;
  if (at->path.empty()) return EBUSY;  // the mount point itself
  if (!at->tree->find(ParentOf(at->path), parent)) return ENOENT;
  if (!parent->isDir()) return ENOTDIR;
  return 0;
}

int CreateDirectory(Tcl_Obj* pathObj) {
  Resolved at;
  ImageNode parent;
  int error = ResolveForChange(pathObj, &at, &parent);
  if (error == 0 && at.found) error = EEXIST;
  if (error == 0) at.tree->makeDir(parent.dir, NameOf(at.path), &error);
  return error == 0 ? 0 : Fail(error);
}

int DeleteFile(Tcl_Obj* pathObj) {
  Resolved at;
  ImageNode parent;
  int error = ResolveForChange(pathObj, &at, &parent);
  if (error == 0 && !at.found) error = ENOENT;
  if (error == 0 && at.node.isDir()) error = EISDIR;
  if (error == 0) at.tree->remove(at.node, &error);
  return error == 0 ? 0 : Fail(error);
}

// Removes the directory's contents, deepest first; 0 or an errno value.
int RemoveContents(ImageTree& tree, const std::string& path) {
  ImageNode node;
  if (!tree.find(path, &node)) return ENOENT;
  for (const ImageTree::Child& child : tree.children(node.dir)) {
    const std::string below =
        path.empty() ? child.name : path + "/" + child.name;
    if (child.node.isDir()) {
      if (int error = RemoveContents(tree, below)) return error;
    }
    // Rows move as others are removed: look the entry up again.
    ImageNode current;
    if (!tree.find(below, &current)) continue;
    int error = 0;
    if (!tree.remove(current, &error)) return error;
  }
  return 0;
}

int RemoveDirectory(Tcl_Obj* pathObj, int recursive, Tcl_Obj** errorPath) {
  Resolved at;
  ImageNode parent;
  int error = ResolveForChange(pathObj, &at, &parent);
  if (error == 0 && !at.found) error = ENOENT;
  if (error == 0 && !at.node.isDir()) error = ENOTDIR;
  if (error == 0 && recursive) error = RemoveContents(*at.tree, at.path);
  if (error == 0 && at.tree->find(at.path, &at.node)) {
    at.tree->remove(at.node, &error);
  }
  if (error == 0) return 0;
  *errorPath = pathObj;
  Tcl_IncrRefCount(pathObj);
  return Fail(error);
}

int Chdir(Tcl_Obj* pathObj) {
  Resolved at;
  if (!Resolve(pathObj, &at) || !at.found) return Fail(ENOENT);
  if (!at.node.isDir()) return Fail(ENOTDIR);
  return 0;
}

const char* const kNoAttributes[] = {nullptr};

const char* const* AttributeNames(Tcl_Obj*, Tcl_Obj**) { return kNoAttributes; }

int GetAttribute(Tcl_Interp*, int, Tcl_Obj*, Tcl_Obj**) { return TCL_ERROR; }

int SetAttribute(Tcl_Interp*, int, Tcl_Obj*, Tcl_Obj*) { return TCL_ERROR; }

void ClearMountsAtExit(ClientData) {
  std::lock_guard<std::recursive_mutex> hold(ImageMounts::instance().lock());
  ImageMounts::instance().clear();
}

Tcl_Filesystem kImageFilesystem = {
    "rizerizu",
    sizeof(Tcl_Filesystem),
    TCL_FILESYSTEM_VERSION_1,
    PathInFilesystem,
    nullptr,  // dupInternalRep
    nullptr,  // freeInternalRep
    nullptr,  // internalToNormalized
    nullptr,  // createInternalRep
    NormalizePath,
    nullptr,  // filesystemPathType
    Separator,
    Stat,
    Access,
    OpenFileChannel,
    MatchInDirectory,
    nullptr,  // utime
    nullptr,  // link
    nullptr,  // listVolumes: an image adds no volume
    AttributeNames,
    GetAttribute,
    SetAttribute,
    CreateDirectory,
    RemoveDirectory,
    DeleteFile,
    nullptr,  // copyFile: Tcl copies through channels
    nullptr,  // renameFile: Tcl copies and deletes
    nullptr,  // copyDirectory
    Stat,     // lstat: there are no links
    nullptr,  // loadFile: Tcl copies the library out first
    nullptr,  // getCwd
    Chdir,
};

}  // namespace

void RegisterImageFilesystem() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    Tcl_FSRegister(nullptr, &kImageFilesystem);
    Tcl_CreateExitHandler(ClearMountsAtExit, nullptr);
  });
}

void ImageMountsChanged() { Tcl_FSMountsChanged(&kImageFilesystem); }
