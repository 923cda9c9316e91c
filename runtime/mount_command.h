// The commands that mount and unmount images (see IMAGE.md):
//
//   rizerizu::mount ?-readonly? datafile mountpoint
//       mounts the image held in the datafile at mountpoint and returns the
//       mount point's normalized path. Without -readonly the mount is
//       writable (a missing datafile is created).
//   rizerizu::mount
//       lists the mounts: mountpoint, datafile and mode ("readonly" or
//       "readwrite") for each.
//   rizerizu::unmount mountpoint
//
// They belong to the static package "imagefs", whose initialiser creates
// them and registers the file system; RuntimeAppInit initialises it in the
// main interpreter before the boot script runs.

#ifndef RIZERIZU_RUNTIME_MOUNT_COMMAND_H
#define RIZERIZU_RUNTIME_MOUNT_COMMAND_H

#include <tcl.h>

extern "C" int Imagefs_Init(Tcl_Interp* interp);

#endif
