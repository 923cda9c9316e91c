// The Tcl file system that serves the files of mounted images (the mount
// table, image_mounts.h). Every path that is a mount point or lies below
// one is answered here, in C++, with no Tcl-level callback: stat, access,
// open, glob, cd, mkdir and delete. A mount point that is also a real
// file (an executable carrying its image) shows as a directory.
//
// Shared libraries load from an image because this file system has no
// load procedure: Tcl copies the file to a temporary native file first.

#ifndef RIZERIZU_RUNTIME_IMAGE_FILESYSTEM_H
#define RIZERIZU_RUNTIME_IMAGE_FILESYSTEM_H

// Registers the file system with Tcl once per process.
void RegisterImageFilesystem();
// Tells Tcl that the mount table changed, so cached path lookups are
// redone.
void ImageMountsChanged();

#endif
