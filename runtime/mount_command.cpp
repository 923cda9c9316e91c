// rizerizu::mount and rizerizu::unmount; see mount_command.h.

#include "runtime/mount_command.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/image_filesystem.h"
#include "runtime/image_mounts.h"

namespace {

int Error(Tcl_Interp* interp, const std::string& message) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
  return TCL_ERROR;
}

// The path's normalized form, or null with an error in interp.
const char* Normalized(Tcl_Interp* interp, Tcl_Obj* path) {
  Tcl_Obj* normalized = Tcl_FSGetNormalizedPath(interp, path);
  // Tcl_FSGetNormalizedPath can fail without leaving a message; only then is "bad path" added, so
  // the caller's TCL_ERROR always carries a text and an existing message is not doubled.
  if (normalized == nullptr &&
      Tcl_GetString(Tcl_GetObjResult(interp))[0] == 0) {
    Tcl_AppendResult(interp, "bad path \"", Tcl_GetString(path), "\"", nullptr);
  }
  return normalized == nullptr ? nullptr : Tcl_GetString(normalized);
}

int ListMounts(Tcl_Interp* interp) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  std::lock_guard<std::recursive_mutex> hold(ImageMounts::instance().lock());
  for (const ImageMounts::Mount& mount : ImageMounts::instance().list()) {
    Tcl_Obj* words[] = {
        Tcl_NewStringObj(mount.point.c_str(), -1),
        Tcl_NewStringObj(mount.datafile.c_str(), -1),
        Tcl_NewStringObj(mount.tree->writable() ? "readwrite" : "readonly",
                         -1)};
    // Tcl_ListObjAppendList appends the sublist's elements, not the sublist itself, so the result
    // is one flat list: two mounts give six words, point, datafile, mode, point, datafile, mode.
    Tcl_ListObjAppendList(interp, list, Tcl_NewListObj(3, words));
  }
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

// Opens the image and enters it in the mount table.
int AddMount(Tcl_Interp* interp, const std::string& datafile,
             const std::string& point, bool readOnly) {
  ImageMounts& mounts = ImageMounts::instance();
  std::lock_guard<std::recursive_mutex> hold(mounts.lock());
  std::string relative;
  // A datafile path that find resolves into any existing mount is refused before anything is
  // opened; the relative part it yields is not used here.
  if (mounts.find(datafile, &relative) != nullptr) {
    return Error(interp, "datafile \"" + datafile + "\" lies inside a mount");
  }
  // Only an exact match, with an empty relative path, counts as already mounted; a point nested
  // below an existing mount is accepted.
  if (mounts.find(point, &relative) != nullptr && relative.empty()) {
    return Error(interp, "\"" + point + "\" is already mounted");
  }
  Tcl_DString native;
  // ImageTree::open takes a native path, so the UTF-8 name is converted with the system encoding,
  // and the buffer is freed once open has returned.
  Tcl_UtfToExternalDString(nullptr, datafile.c_str(), -1, &native);
  std::string error;
  std::shared_ptr<ImageTree> tree =
      ImageTree::open(Tcl_DStringValue(&native), !readOnly, &error);
  Tcl_DStringFree(&native);
  if (tree == nullptr) {
    return Error(interp, "cannot mount \"" + datafile + "\": " + error);
  }
  mounts.add({point, datafile, tree});
  return TCL_OK;
}

int MountCommand(ClientData, Tcl_Interp* interp, int objc,
                 Tcl_Obj* const objv[]) {
  if (objc == 1) return ListMounts(interp);
  // Four words are accepted only with -readonly second: "mount x a b" leaves readOnly false and,
  // not being three words, gets the usage error.
  const bool readOnly =
      objc == 4 && std::strcmp(Tcl_GetString(objv[1]), "-readonly") == 0;
  if (objc != 3 && !readOnly) {
    Tcl_WrongNumArgs(interp, 1, objv, "?-readonly? datafile mountpoint");
    return TCL_ERROR;
  }
  // In both forms the datafile and the mount point are the last two words.
  const char* datafileText = Normalized(interp, objv[objc - 2]);
  if (datafileText == nullptr) return TCL_ERROR;
  const std::string datafile = datafileText;
  const char* pointText = Normalized(interp, objv[objc - 1]);
  if (pointText == nullptr) return TCL_ERROR;
  const std::string point = pointText;

  // AddMount returns TCL_OK, which is zero, on success, so any other code is passed back with its
  // message already set.
  if (int code = AddMount(interp, datafile, point, readOnly)) return code;
  // The change is announced only after AddMount has released the table's lock.
  ImageMountsChanged();
  Tcl_SetObjResult(interp, Tcl_NewStringObj(point.c_str(), -1));
  return TCL_OK;
}

int UnmountCommand(ClientData, Tcl_Interp* interp, int objc,
                   Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "mountpoint");
    return TCL_ERROR;
  }
  const char* point = Normalized(interp, objv[1]);
  if (point == nullptr) return TCL_ERROR;
  bool removed = false;
  {
    ImageMounts& mounts = ImageMounts::instance();
    std::lock_guard<std::recursive_mutex> hold(mounts.lock());
    // The lock covers only the removal; ImageMountsChanged runs after the block has ended.
    removed = mounts.remove(point);
  }
  if (!removed) {
    return Error(interp, std::string("\"") + point + "\" is not mounted");
  }
  ImageMountsChanged();
  return TCL_OK;
}

}  // namespace

extern "C" int Imagefs_Init(Tcl_Interp* interp) {
  RegisterImageFilesystem();
  Tcl_CreateObjCommand(interp, "rizerizu::mount", MountCommand, nullptr,
                       nullptr);
  Tcl_CreateObjCommand(interp, "rizerizu::unmount", UnmountCommand, nullptr,
                       nullptr);
  return Tcl_PkgProvide(interp, "imagefs", "1.0");
}
