// The static package table. The order of the table is the order of
// registration.

#include "runtime/static_packages.h"

#include <tcl.h>

#include "runtime/librarypath_command.h"
#include "runtime/mount_command.h"
#include "runtime/vantpath_command.h"
#include "services/rechan_command.h"
#include "services/zlib_command.h"
#include "tclbinding/package_init.h"

extern "C" int Vfs_Init(Tcl_Interp *interp);

namespace {

struct StaticPackage {
  const char *name;
  Tcl_PackageInitProc *init;
};

const StaticPackage kStaticPackages[] = {
    {"Zu4rez", DvPackageInit},
    {"dizazadudu", Dizazadudu_Init},
    {"pwb", Pwb_Init},
    {"rechan", Rechan_Init},
    {"vfs", Vfs_Init},
    {"zlib", Zlib_Init},
    // Ours, after the six above: the file system over images.
    {"imagefs", Imagefs_Init},
};

}  // namespace

void RegisterStaticPackages() {
  for (const StaticPackage &package : kStaticPackages) {
    Tcl_StaticPackage(nullptr, package.name, package.init, nullptr);
  }
}
