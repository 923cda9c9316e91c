// The static package table. The order of the table is the order of
// registration.

#include "runtime/static_packages.h"

#include <tcl.h>

#include "runtime/librarypath_command.h"
#include "runtime/vantpath_command.h"
#include "services/rechan_command.h"
#include "services/zlib_command.h"

extern "C" int Vfs_Init(Tcl_Interp *interp);

namespace {

struct StaticPackage {
  const char *name;
  Tcl_PackageInitProc *init;
};

// The database binding, Zu4rez, joins this table at its head once it exists;
// until then `load {} Zu4rez` fails as a load of an unknown package does.
const StaticPackage kStaticPackages[] = {
    {"dizazadudu", Dizazadudu_Init},
    {"pwb", Pwb_Init},
    {"rechan", Rechan_Init},
    {"vfs", Vfs_Init},
    {"zlib", Zlib_Init},
};

}  // namespace

void RegisterStaticPackages() {
  for (const StaticPackage &package : kStaticPackages) {
    Tcl_StaticPackage(nullptr, package.name, package.init, nullptr);
  }
}
