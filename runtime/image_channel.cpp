// Channels on the files of mounted images; see image_channel.h.

#include "runtime/image_channel.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "runtime/image_mounts.h"

namespace {

// The directory part and the name of a relative path ("a/b" -> "a", "b").
void SplitPath(const std::string& path, std::string* dir, std::string* name) {
  // With no slash the path is a name at the root, so dir becomes "" and name the whole path.
  const size_t slash = path.rfind('/');
  *dir = slash == std::string::npos ? "" : path.substr(0, slash);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// One open file of an image, created by OpenImageChannel and deleted by CloseChannel through the
// channel's instance data. A reading channel serves contents_; a writing channel (O_WRONLY or
// O_RDWR) reads and writes only buffer_, which starts as a copy of the file unless the open
// truncates it.
class ImageChannel {
 public:
  ImageChannel(std::shared_ptr<ImageTree> tree, std::string path, bool writing,
               bool appending)
      : tree_(std::move(tree)),
        path_(std::move(path)),
        writing_(writing),
        appending_(appending) {}

  ImageContents& contents() { return contents_; }
  std::vector<uint8_t>& buffer() { return buffer_; }
  // Makes close() store the buffer even when nothing is written, so a new or truncated file is
  // stored empty.
  void markChanged() { changed_ = true; }

  int input(char* out, int length, int* error);
  int output(const char* bytes, int length, int* error);
  Tcl_WideInt seek(Tcl_WideInt offset, int whence, int* error);
  int truncate(Tcl_WideInt length);
  // Stores what was written; 0 or an errno value.
  int close();

 private:
  // The end that SEEK_END counts from: the buffer's length on a writing channel, the loaded size
  // otherwise.
  int64_t size() const {
    return writing_ ? int64_t(buffer_.size()) : contents_.size();
  }

  std::shared_ptr<ImageTree> tree_;
  std::string path_;
  bool writing_;
  bool appending_;
  bool changed_ = false;
  // Shared by reads and writes, and may lie past the end after a seek.
  int64_t position_ = 0;
  ImageContents contents_;       // reading
  std::vector<uint8_t> buffer_;  // writing: the whole file
};

int ImageChannel::input(char* out, int length, int* error) {
  *error = 0;
  int count = 0;
  if (writing_) {
    const int64_t left = int64_t(buffer_.size()) - position_;
    // left is negative after a seek past the end; clamping it to 0 returns 0 bytes and skips the
    // copy.
    count = int(std::max<int64_t>(0, std::min<int64_t>(left, length)));
    if (count > 0) std::memcpy(out, buffer_.data() + position_, size_t(count));
  } else {
    // contents_.read returns 0 when position is at or past the end.
    count = contents_.read(position_, reinterpret_cast<uint8_t*>(out), length);
  }
  position_ += count;
  return count;
}

int ImageChannel::output(const char* bytes, int length, int* error) {
  *error = 0;
  // With O_APPEND every write goes to the current end, whatever an earlier seek set.
  if (appending_) position_ = int64_t(buffer_.size());
  const int64_t end = position_ + length;
  // Files stay within INT32_MAX bytes, the most that storeFile and the image's int size column
  // accept.
  if (end > INT32_MAX) {
    *error = EFBIG;
    return -1;
  }
  // Writing after a seek past the end grows the buffer, and resize fills the gap with zero bytes.
  if (end > int64_t(buffer_.size())) buffer_.resize(size_t(end));
  std::memcpy(buffer_.data() + position_, bytes, size_t(length));
  position_ = end;
  changed_ = true;
  return length;
}

// Any whence other than SEEK_CUR or SEEK_END counts from 0. Example: with size 10, seek(-3,
// SEEK_END) gives 7, while seek(-11, SEEK_END) fails with EINVAL and leaves position_ unchanged.
Tcl_WideInt ImageChannel::seek(Tcl_WideInt offset, int whence, int* error) {
  int64_t base = 0;
  if (whence == SEEK_CUR) base = position_;
  if (whence == SEEK_END) base = size();
  const int64_t target = base + offset;
  if (target < 0) {
    *error = EINVAL;
    return -1;
  }
  *error = 0;
  position_ = target;
  return position_;
}

// Only a writing channel can truncate. The new length is stored at close, and position_ is left
// where it was.
int ImageChannel::truncate(Tcl_WideInt length) {
  if (!writing_) return EINVAL;
  if (length < 0 || length > INT32_MAX) return EINVAL;
  buffer_.resize(size_t(length));
  changed_ = true;
  return 0;
}

// Takes the mount table's lock because the tree is shared. The parent is looked up again by path
// because rows can move while the channel is open; if the directory is gone, the result is ENOENT.
int ImageChannel::close() {
  if (!writing_ || !changed_) return 0;
  std::lock_guard<std::recursive_mutex> hold(ImageMounts::instance().lock());
  std::string dir, name;
  SplitPath(path_, &dir, &name);
  ImageNode parent;
  if (!tree_->find(dir, &parent) || !parent.isDir()) return ENOENT;
  int error = 0;
  // storeFile overwrites the row of that name or appends one, then commits; its errno value is the
  // close's result.
  tree_->storeFile(parent.dir, name, buffer_.data(), int64_t(buffer_.size()),
                   &error);
  return error;
}

ImageChannel* Of(ClientData data) { return static_cast<ImageChannel*>(data); }

// The channel is deleted even when storing fails, and the errno value goes back to Tcl as the
// close's error.
int CloseChannel(ClientData data, Tcl_Interp*) {
  ImageChannel* channel = Of(data);
  const int error = channel->close();
  delete channel;
  return error;
}

int InputChannel(ClientData data, char* buffer, int length, int* error) {
  return Of(data)->input(buffer, length, error);
}

int OutputChannel(ClientData data, const char* bytes, int length, int* error) {
  return Of(data)->output(bytes, length, error);
}

Tcl_WideInt WideSeekChannel(ClientData data, Tcl_WideInt offset, int whence,
                            int* error) {
  return Of(data)->seek(offset, whence, error);
}

int SeekChannel(ClientData data, long offset, int whence, int* error) {
  return int(Of(data)->seek(offset, whence, error));
}

int TruncateChannel(ClientData data, Tcl_WideInt length) {
  return Of(data)->truncate(length);
}

// Memory is always ready: there is nothing to watch.
void WatchChannel(ClientData, int) {}

// There is no operating-system handle behind the channel, so every request for one fails.
int ChannelHandle(ClientData, int, ClientData*) { return TCL_ERROR; }

// Memory never blocks, so any blocking mode is accepted.
int BlockModeChannel(ClientData, int) { return 0; }

// A version 5 table: procedures left null are not provided, and the wide seek and truncate entries
// come from this table.
Tcl_ChannelType kImageChannelType = {
    const_cast<char*>("rizerizu-image"),
    TCL_CHANNEL_VERSION_5,
    CloseChannel,
    InputChannel,
    OutputChannel,
    SeekChannel,
    nullptr,  // setOption
    nullptr,  // getOption
    WatchChannel,
    ChannelHandle,
    nullptr,  // close2
    BlockModeChannel,
    nullptr,  // flush
    nullptr,  // handler
    WideSeekChannel,
    nullptr,  // threadAction
    TruncateChannel,
};

// The errno value that refuses the open, or 0.
int CheckOpen(ImageTree& tree, const std::string& path, int mode, bool found,
              const ImageNode& node, bool writing) {
  // The checks run in this order. A directory gives EISDIR even with O_CREAT|O_EXCL, and a missing
  // file without O_CREAT gives ENOENT before the read-only test.
  if (found && node.isDir()) return EISDIR;
  if (found && (mode & O_CREAT) && (mode & O_EXCL)) return EEXIST;
  if (!found && !(mode & O_CREAT)) return ENOENT;
  // Reading from a read-only image passes; only write access needs a writable tree.
  if (writing && !tree.writable()) return EROFS;
  // A new file needs an existing directory as its parent; a file in that place gives ENOTDIR.
  if (!found) {
    std::string dir, name;
    SplitPath(path, &dir, &name);
    ImageNode parent;
    if (!tree.find(dir, &parent)) return ENOENT;
    if (!parent.isDir()) return ENOTDIR;
  }
  return 0;
}

}  // namespace

// Example: O_WRONLY|O_TRUNC on an existing file skips loading and starts with an empty, changed
// buffer. O_RDWR without O_TRUNC loads the contents and copies them into the buffer.
Tcl_Channel OpenImageChannel(const std::shared_ptr<ImageTree>& tree,
                             const std::string& path, int mode, int* error) {
  const int access = mode & O_ACCMODE;
  const bool writing = access == O_WRONLY || access == O_RDWR;
  ImageNode node;
  const bool found = tree->find(path, &node);
  *error = CheckOpen(*tree, path, mode, found, node, writing);
  if (*error != 0) return nullptr;

  auto channel = std::make_unique<ImageChannel>(tree, path, writing,
                                                (mode & O_APPEND) != 0);
  if (!found || (writing && (mode & O_TRUNC))) {
    channel->markChanged();
  }
  if (found && !(writing && (mode & O_TRUNC))) {
    // Borrowing from the mapping is requested only on read-only trees, where the storage never
    // changes under the channel.
    if (!tree->readContents(node, !tree->writable(), &channel->contents())) {
      *error = EIO;
      return nullptr;
    }
    if (writing) channel->buffer() = channel->contents().copy();
  }
  if (!found) {
    // The new file exists from now on, empty until the channel is closed.
    std::string dir, name;
    SplitPath(path, &dir, &name);
    ImageNode parent;
    // CheckOpen has already found this parent as a directory, so the result is not tested again.
    tree->find(dir, &parent);
    // Stores and commits an empty file now, so stat and glob see it before the channel is closed.
    if (!tree->storeFile(parent.dir, name, nullptr, 0, error)) return nullptr;
  }

  // The atomic counter gives each open its own channel name, even when opens happen on several
  // threads.
  static std::atomic<int> counter{0};
  const std::string name = "imagefile" + std::to_string(++counter);
  // O_WRONLY makes a write-only channel; O_RDWR makes one that is both readable and writable.
  const int channelMode =
      (access == O_RDONLY || access == O_RDWR ? TCL_READABLE : 0) |
      (writing ? TCL_WRITABLE : 0);
  return Tcl_CreateChannel(&kImageChannelType, name.c_str(), channel.release(),
                           channelMode);
}
