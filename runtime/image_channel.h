// The channel type of files in mounted images.
//
// A channel opened for reading serves the file's bytes from memory
// (ImageContents: straight from the datafile's mapping on read-only
// mounts). A channel opened for writing keeps the whole file in a buffer
// and stores it, plain, into the image when it is closed; the datafile is
// committed then, and a failed commit is the close's error.

#ifndef RIZERIZU_RUNTIME_IMAGE_CHANNEL_H
#define RIZERIZU_RUNTIME_IMAGE_CHANNEL_H

#include <tcl.h>

#include <memory>
#include <string>

#include "runtime/image_tree.h"

// Opens the file at the relative path of the tree with the open(2) flags
// mode (O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT, O_EXCL, O_TRUNC and
// O_APPEND). Null, with an errno value in *error, when it cannot be
// opened. Call with the mount table locked.
Tcl_Channel OpenImageChannel(const std::shared_ptr<ImageTree>& tree,
                             const std::string& path, int mode, int* error);

#endif
