// The directories and files of an image; see image_tree.h.

#include "runtime/image_tree.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "core/strategy.h"
#include "runtime/image_layout.h"

namespace {

// Rows whose names are empty, contain a slash, or are "." or ".." are left out of the index and
// can never be reached by path.
bool IsUsableName(const char* name) {
  return name[0] != '\0' && std::strchr(name, '/') == nullptr &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

std::string Joined(const std::string& dir, const char* name) {
  return dir.empty() ? std::string(name) : dir + "/" + name;
}

// Why a storage on the file is not usable as a mounted image, or null.
const char* OpenProblem(const c4_StorageRoot& storage) {
  switch (storage.problem()) {
    case c4_StorageRoot::kNoProblem:
      return nullptr;
    case c4_StorageRoot::kOpenFailed:
      return std::strerror(storage.systemError());
    case c4_StorageRoot::kLockedHere:
    case c4_StorageRoot::kLockedElsewhere:
      return "datafile is in use";
    case c4_StorageRoot::kDamaged:
      return "datafile is damaged";
  }
  return "datafile cannot be opened";
}

}  // namespace

// A missing file is accepted only on a writable open, where it becomes a new image; any other stat
// failure is reported with its errno text.
std::unique_ptr<ImageTree> ImageTree::open(const std::string& path,
                                           bool writable, std::string* error) {
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (!exists && (!writable || errno != ENOENT)) {
    *error = std::strerror(errno);
    return nullptr;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    *error = "not a datafile";
    return nullptr;
  }
  c4_StorageRoot storage(path.c_str(), writable ? c4_OpenMode::kReadWrite
                                                : c4_OpenMode::kReadOnly);
  if (const char* problem = OpenProblem(storage)) {
    *error = problem;
    return nullptr;
  }
  // rootPos below 0 means the storage holds no datafile yet. That is accepted only when writable
  // and the file is absent or empty.
  const bool found = storage.strategy()->rootPos >= 0;
  if (!found && (!writable || (exists && info.st_size > 0))) {
    *error = "not a datafile";
    return nullptr;
  }
  if (writable && storage.description(image_layout::kDirs).length() == 0) {
    storage.getAs(image_layout::kDirsLayout);
  }
  std::unique_ptr<ImageTree> tree(
      new ImageTree(storage, writable, exists ? info.st_mtime : time(nullptr)));
  // An image needs row 0 as its root, with parent -1. A writable empty image gets that row and is
  // committed at once; a read-only one is refused.
  if (tree->dirs_.rowCount() == 0) {
    int problem = 0;
    if (!writable || !tree->dirs_.setRowCount(1) ||
        !tree->dirs_.cell(0, tree->parent_).setInt(-1) ||
        !tree->commit(&problem)) {
      *error = writable ? std::strerror(problem)
                        : "datafile holds no file system image";
      return nullptr;
    }
  }
  return tree;
}

ImageTree::ImageTree(const c4_StorageRoot& storage, bool writable,
                     int64_t mountTime)
    : storage_(storage),
      dirs_(storage_.view(image_layout::kDirs)),
      writable_(writable),
      mountTime_(mountTime),
      name_(image_layout::kName),
      parent_(image_layout::kParent),
      files_(image_layout::kFiles),
      size_(image_layout::kSize),
      date_('L', image_layout::kDate),
      contents_(image_layout::kContents) {}

// The index is built on first use and dropped by every commit, so a lookup after a change sees the
// new rows.
bool ImageTree::find(const std::string& path, ImageNode* node) {
  if (!indexed_) buildIndex();
  auto found = index_.find(path);
  if (found == index_.end()) return false;
  *node = found->second;
  return true;
}

std::vector<ImageTree::Child> ImageTree::children(int dir) {
  if (!indexed_) buildIndex();
  if (dir < 0 || dir >= int(childrenOf_.size())) return {};
  return childrenOf_[dir];
}

// Directories are indexed first so files can be joined onto their paths. A directory is left out,
// along with its files, when its path cannot be built (bad name, bad parent or a cycle) or another
// row already holds that path. The root maps to "" and is nobody's child.
void ImageTree::buildIndex() {
  index_.clear();
  const int dirCount = dirs_.rowCount();
  childrenOf_.assign(size_t(dirCount), {});
  std::vector<std::string> paths(static_cast<size_t>(dirCount));
  std::vector<bool> reachable(static_cast<size_t>(dirCount));
  for (int dir = 0; dir < dirCount; ++dir) {
    reachable[dir] = dirPath(dir, &paths[dir]);
    if (!reachable[dir]) continue;
    reachable[dir] = index_.emplace(paths[dir], ImageNode{dir, -1}).second;
    if (reachable[dir] && dir != 0) {
      const std::string& path = paths[dir];
      childrenOf_[parentOf(dir)].push_back(
          {path.substr(path.rfind('/') + 1), ImageNode{dir, -1}});
    }
  }
  for (int dir = 0; dir < dirCount; ++dir) {
    if (!reachable[dir]) continue;
    const c4_ViewHandle files = filesOf(dir);
    for (int file = 0, n = files.rowCount(); file < n; ++file) {
      const char* name = files.cell(file, name_).asText();
      if (!IsUsableName(name)) continue;
      const ImageNode node{dir, file};
      // A file is skipped when its path is already taken by a directory or by an earlier file.
      if (index_.emplace(Joined(paths[dir], name), node).second) {
        childrenOf_[dir].push_back({name, node});
      }
    }
  }
  indexed_ = true;
}

// Walks up the parents to row 0, and the step count caps the walk at the number of rows, so a
// cycle fails instead of looping. Example: row 2 named b, whose parent row 1 is named a with
// parent 0, gives "a/b".
bool ImageTree::dirPath(int dir, std::string* path) const {
  path->clear();
  const int dirCount = dirs_.rowCount();
  for (int steps = 0; dir != 0; ++steps) {
    if (dir < 0 || dir >= dirCount || steps >= dirCount) return false;
    const char* name = dirs_.cell(dir, name_).asText();
    if (!IsUsableName(name)) return false;
    *path = path->empty() ? std::string(name) : name + ("/" + *path);
    dir = parentOf(dir);
  }
  return true;
}

int ImageTree::parentOf(int dir) const {
  return dirs_.cell(dir, parent_).asInt();
}

c4_ViewHandle ImageTree::filesOf(int dir) const {
  return dirs_.cell(dir, files_).asView();
}

int64_t ImageTree::fileSize(const ImageNode& node) const {
  return filesOf(node.dir).cell(node.file, size_).asInt();
}

// Accepts a files view with no date column, giving the mount time, and a date stored as an int
// instead of a long.
int64_t ImageTree::fileDate(const ImageNode& node) const {
  const c4_ViewHandle files = filesOf(node.dir);
  const int column = files.findProperty(image_layout::kDate);
  if (column < 0) return mountTime_;
  const c4_CellRef cell = files.cell(node.file, files.nthProperty(column));
  return cell.property().typeCode() == 'L' ? cell.asLong() : cell.asInt();
}

bool ImageTree::readContents(const ImageNode& node, bool borrow,
                             ImageContents* contents) const {
  const c4_ViewHandle files = filesOf(node.dir);
  return contents->load(files.cell(node.file, contents_), fileSize(node),
                        borrow);
}

// The new row is appended, so existing row numbers stay valid; a failed cell write reports ENOSPC.
bool ImageTree::makeDir(int parent, const std::string& name, int* error) {
  const int row = dirs_.rowCount();
  if (!dirs_.setRowCount(row + 1) ||
      !dirs_.cell(row, name_).setText(name.c_str()) ||
      !dirs_.cell(row, parent_).setInt(parent)) {
    *error = ENOSPC;
    return false;
  }
  return commit(error);
}

// Overwrites the file of that name in place or appends a row. The bytes are stored plain, so the
// stored length equals size and later reads treat them as uncompressed.
bool ImageTree::storeFile(int dir, const std::string& name,
                          const uint8_t* bytes, int64_t length, int* error) {
  c4_ViewHandle files = filesOf(dir);
  int row = 0;
  const int count = files.rowCount();
  while (row < count && name != files.cell(row, name_).asText()) ++row;
  if (length > INT_MAX) {
    *error = EFBIG;
    return false;
  }
  const bool stored =
      (row < count || (files.setRowCount(row + 1) &&
                       files.cell(row, name_).setText(name.c_str()))) &&
      files.cell(row, contents_).write(c4_ByteBuf(bytes, int(length))) &&
      files.cell(row, size_).setInt(int32_t(length)) &&
      files.cell(row, date_).setLong(time(nullptr));
  // Any failed cell write is reported as EFBIG.
  if (!stored) {
    *error = EFBIG;
    return false;
  }
  return commit(error);
}

// Removing a row renumbers the rows after it, so commit drops the index and callers must look
// entries up again.
bool ImageTree::remove(const ImageNode& node, int* error) {
  if (!node.isDir()) {
    filesOf(node.dir).removeAt(node.file);
    return commit(error);
  }
  if (node.dir == 0) {
    *error = EBUSY;
    return false;
  }
  const int dirCount = dirs_.rowCount();
  // A directory counts as empty when it has no files and no row names it as parent; row 0 is
  // skipped because it is the root.
  bool empty = filesOf(node.dir).rowCount() == 0;
  for (int dir = 0; dir < dirCount && empty; ++dir) {
    empty = dir == 0 || parentOf(dir) != node.dir;
  }
  if (!empty) {
    *error = ENOTEMPTY;
    return false;
  }
  dirs_.removeAt(node.dir);
  // After removeAt the view has dirCount - 1 rows. Parents that pointed past the removed row are
  // moved down by one so they still name the same directories.
  for (int dir = 1; dir < dirCount - 1; ++dir) {
    const int parent = parentOf(dir);
    if (parent > node.dir) dirs_.cell(dir, parent_).setInt(parent - 1);
  }
  return commit(error);
}

// The index is invalidated first, so it is rebuilt even if the commit fails; a failure reports the
// storage's errno value, or EIO when there is none.
bool ImageTree::commit(int* error) {
  indexed_ = false;
  if (storage_.commit()) return true;
  *error = storage_.systemError() != 0 ? storage_.systemError() : EIO;
  return false;
}
