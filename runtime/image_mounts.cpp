// The table of mounted images; see image_mounts.h.

#include "runtime/image_mounts.h"

ImageMounts& ImageMounts::instance() {
  // Never destroyed: channels and Tcl's finalisation may still reach the
  // table while static objects are being destroyed.
  static ImageMounts* table = new ImageMounts;
  return *table;
}

bool ImageMounts::add(Mount mount) {
  std::string point = mount.point;
  return mounts_.emplace(std::move(point), std::move(mount)).second;
}

bool ImageMounts::remove(const std::string& point) {
  return mounts_.erase(point) > 0;
}

std::vector<ImageMounts::Mount> ImageMounts::list() const {
  std::vector<Mount> mounts;
  for (const auto& entry : mounts_) mounts.push_back(entry.second);
  return mounts;
}

const ImageMounts::Mount* ImageMounts::find(const std::string& path,
                                            std::string* relative) const {
  if (mounts_.empty()) return nullptr;
  // Try the path itself, then each of its parents, deepest first.
  std::string prefix = path;
  for (;;) {
    auto found = mounts_.find(prefix);
    if (found != mounts_.end()) {
      *relative = path.size() > prefix.size()
                      ? path.substr(prefix.size() + (prefix == "/" ? 0 : 1))
                      : std::string();
      return &found->second;
    }
    const size_t slash = prefix.rfind('/');
    if (slash == std::string::npos || prefix == "/") return nullptr;
    prefix.resize(slash == 0 ? 1 : slash);
  }
}

std::vector<std::string> ImageMounts::pointsIn(const std::string& dir) const {
  std::vector<std::string> points;
  for (const auto& entry : mounts_) {
    const std::string& point = entry.first;
    const size_t slash = point.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string parent = slash == 0 ? "/" : point.substr(0, slash);
    if (parent == dir) points.push_back(point);
  }
  return points;
}
