// ImageTree: the directories and files of an image held in a datafile
// (layout in image_layout.h), with lookups by path and the changes a
// writable mount makes.
//
// Paths given to the tree are relative to the image's root, components
// separated by "/", without "." or ".." ("" is the root). An index from
// path to node is built from the rows when first needed and after every
// change; rows that cannot be reached from the root (a parent out of
// range, a loop of parents, an empty name or one holding "/") are left
// out of it, so a damaged image shows what can be reached and nothing
// else.
//
// Not thread-safe: callers hold the mount table's lock.

#ifndef RIZERIZU_RUNTIME_IMAGE_TREE_H
#define RIZERIZU_RUNTIME_IMAGE_TREE_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"
#include "runtime/image_contents.h"

// A directory (file < 0) or a file of a directory.
struct ImageNode {
  int dir = -1;
  int file = -1;
  bool isDir() const { return file < 0; }
};

class ImageTree {
 public:
  // Opens the datafile at path. Read-only, the file must hold a datafile;
  // writable, a missing or empty file is created and the layout is
  // defined when absent. Null, with a message in *error, otherwise.
  static std::unique_ptr<ImageTree> open(const std::string& path, bool writable,
                                         std::string* error);

  bool writable() const { return writable_; }
  // The datafile's modification time when it was mounted: the time
  // directories report.
  int64_t mountTime() const { return mountTime_; }

  // The node at the relative path; false when there is none.
  bool find(const std::string& path, ImageNode* node);
  // The names of a directory's subdirectories and files, with their nodes.
  struct Child {
    std::string name;
    ImageNode node;
  };
  std::vector<Child> children(int dir);

  // A file's length and modification time.
  int64_t fileSize(const ImageNode& node) const;
  int64_t fileDate(const ImageNode& node) const;
  // Loads a file's bytes (see ImageContents; borrowing is safe only while
  // the tree does not change). False when they cannot be read back.
  bool readContents(const ImageNode& node, bool borrow,
                    ImageContents* contents) const;

  // --- Changes (writable trees only); each is committed at once ---
  //
  // On failure these return false with an errno value in *error.

  // A new empty directory name in the directory parent.
  bool makeDir(int parent, const std::string& name, int* error);
  // Replaces or adds the file name of directory dir with the bytes
  // (stored plain), dated now.
  bool storeFile(int dir, const std::string& name, const uint8_t* bytes,
                 int64_t length, int* error);
  // Removes a file, or a directory with nothing in it.
  bool remove(const ImageNode& node, int* error);

 private:
  ImageTree(const c4_StorageRoot& storage, bool writable, int64_t mountTime);
  void buildIndex();
  // The directory's path, "" for the root; false when it cannot be reached
  // from the root.
  bool dirPath(int dir, std::string* path) const;
  int parentOf(int dir) const;
  c4_ViewHandle filesOf(int dir) const;
  bool commit(int* error);

  c4_StorageRoot storage_;
  c4_ViewHandle dirs_;
  bool writable_;
  int64_t mountTime_;
  bool indexed_ = false;
  std::unordered_map<std::string, ImageNode> index_;
  std::vector<std::vector<Child>> childrenOf_;  // by directory row

  c4_StringProp name_;
  c4_IntProp parent_;
  c4_ViewProp files_;
  c4_IntProp size_;
  c4_Prop date_;
  c4_BytesProp contents_;
};

#endif
