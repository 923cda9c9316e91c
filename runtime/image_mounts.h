// ImageMounts: the process-wide table of mounted images, from mount point
// (a normalized absolute path) to the image's tree.
//
// Tcl calls a file system from any thread that uses files, so every use
// of the table and of the trees in it happens under lock(). Trees are
// shared: a channel open on a file keeps its tree alive after the unmount.

#ifndef RIZERIZU_RUNTIME_IMAGE_MOUNTS_H
#define RIZERIZU_RUNTIME_IMAGE_MOUNTS_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/image_tree.h"

class ImageMounts {
 public:
  struct Mount {
    std::string point;
    std::string datafile;
    std::shared_ptr<ImageTree> tree;
  };

  // The one table of the process.
  static ImageMounts& instance();

  std::recursive_mutex& lock() { return lock_; }

  // False when the point is already mounted.
  bool add(Mount mount);
  // False when the point is not mounted.
  bool remove(const std::string& point);
  // Drops every mount (at process exit).
  void clear() { mounts_.clear(); }
  std::vector<Mount> list() const;
  bool empty() const { return mounts_.empty(); }

  // The mount whose point is path or the deepest one path lies below, and
  // in *relative the rest of the path ("" at the mount point); null when
  // path lies in no mount.
  const Mount* find(const std::string& path, std::string* relative) const;
  // The mount points that lie directly in the directory dir.
  std::vector<std::string> pointsIn(const std::string& dir) const;

 private:
  std::recursive_mutex lock_;
  std::map<std::string, Mount> mounts_;
};

#endif
