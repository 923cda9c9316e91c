// The layout of a file system image inside a datafile (see IMAGE.md):
// the view "dirs", one row per directory, row 0 the root, each row holding
// its files in the subview "files".
//
//   dirs[name:S,parent:I,files[name:S,size:I,date:L,contents:B]]
//
// A directory's `parent` is the row of its parent directory (-1 for the
// root, whose name is empty). A file's `size` is its length; `contents`
// holds its bytes, zlib-compressed when their stored length differs from
// `size`. `date` is the modification time in seconds since the epoch.
// Names are compared exactly (letter case counts).

#ifndef RIZERIZU_RUNTIME_IMAGE_LAYOUT_H
#define RIZERIZU_RUNTIME_IMAGE_LAYOUT_H

namespace image_layout {

constexpr const char* kDirsLayout =
    "dirs[name:S,parent:I,files[name:S,size:I,date:L,contents:B]]";
constexpr const char* kDirs = "dirs";
constexpr const char* kName = "name";
constexpr const char* kParent = "parent";
constexpr const char* kFiles = "files";
constexpr const char* kSize = "size";
constexpr const char* kDate = "date";
constexpr const char* kContents = "contents";

}  // namespace image_layout

#endif
