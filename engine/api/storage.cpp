// Storage: opening, views, commit and rollback, and whole datafiles
// through files and streams, with the reason for every failure.

#include "dorvane/storage.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "api/access.h"
#include "api/std_stream.h"
#include "core/field_def.h"
#include "core/strategy.h"
#include "persist/persist.h"

namespace dorvane {

using internal::Access;

namespace {

// Copies exactly length() characters instead of reading up to a terminator, so the result has the
// engine string's own length.
std::string toString(const c4_Str& text) {
  return std::string(text.text(), static_cast<size_t>(text.length()));
}

// A value outside the three enumerators is opened read-only, the mode that never writes the file.
c4_OpenMode engineMode(OpenMode mode) {
  switch (mode) {
    case OpenMode::kReadOnly:
      return c4_OpenMode::kReadOnly;
    case OpenMode::kReadWrite:
      return c4_OpenMode::kReadWrite;
    case OpenMode::kExtend:
      return c4_OpenMode::kExtend;
  }
  return c4_OpenMode::kReadOnly;
}

// "what 'path': reason" with the system's text for error (when not 0).
std::string systemMessage(const std::string& what, const std::string& path,
                          int error) {
  // E.g. what "cannot open", path "/x/f" and ENOENT give "cannot open '/x/f': No such file or
  // directory"; with error 0 the text stops after the quoted path.
  std::string text = what + " '" + path + "'";
  if (error != 0) text += std::string(": ") + std::strerror(error);
  return text;
}

// A path with an embedded NUL is refused because the engine and the streams would see only the
// characters before it, that is, another file name.
bool usablePath(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

Status badPath(const std::string& path) {
  return Status(StatusCode::kInvalidArgument,
                "not a file name: '" + path + "'");
}

// "name[fields]" with a name and balanced brackets closing at the end.
bool isViewDescription(std::string_view text) {
  // The name is the text before the first '['. "[a:I]" fails because the bracket is at 0 and
  // "people[a:I" because it does not end in ']'. Empty text fails on npos before back() is
  // reached, so back() never sees an empty view.
  const size_t bracket = text.find('[');
  if (bracket == 0 || bracket == std::string_view::npos || text.back() != ']')
    return false;
  // The name part may not hold ',', ':' or ']', so "a,b[c:I]" is refused.
  if (text.substr(0, bracket).find_first_of(",:]") != std::string_view::npos)
    return false;
  // depth counts the brackets still open from the first '['. In "people[a:I]]" it reaches 0 at the
  // first ']', which is not the last character, so the text is refused; "people[a:I]" reaches 0
  // only on its last character and is accepted.
  int depth = 0;
  for (size_t i = bracket; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']' && --depth == 0 && i + 1 != text.size()) return false;
    // An embedded NUL is refused because the text reaches the engine as a C string; depth below 0
    // means a ']' with no matching '['.
    if (text[i] == '\0' || depth < 0) return false;
  }
  return depth == 0;
}

// Why a commit the engine refused failed, from the strategy's failure.
Status commitFailure(int failure) {
  // A positive failure is an errno value; EFBIG alone is reported as the size limit and gets
  // kTooLarge.
  if (failure == EFBIG)
    return Status(StatusCode::kTooLarge, "the datafile would reach 2 GiB");
  if (failure > 0)
    return Status(StatusCode::kIoError,
                  std::string("commit failed: ") + std::strerror(failure));
  // A refused commit with failure 0 is reported as an unreadable datafile, and the message asks
  // for a rollback before the next commit.
  if (failure == 0)
    return Status(StatusCode::kIoError,
                  "the datafile could not be read; roll back before "
                  "committing");
  // Negative failures carry no errno, so the message names both possible causes.
  return Status(StatusCode::kIoError,
                "commit failed: a write failed or the datafile would break a "
                "limit of its format (2 GiB)");
}

}  // namespace

// Storage copies share this StorageData, so a rollback or commit through one handle is seen by
// every copy, as the rollback test checks with db and copy.
Storage internal::Access::storage(const c4_StorageRoot& root) {
  return Storage(std::make_shared<StorageData>(StorageData{root}));
}

// The default root has no strategy, so hasFile() is false and commit() answers kNoFile.
Storage::Storage()
    : data_(std::make_shared<internal::StorageData>(
          internal::StorageData{c4_StorageRoot()})) {}

Result<Storage> Storage::open(const std::string& path, OpenMode mode) {
  if (!usablePath(path)) return badPath(path);
  // errno is cleared first so that the value saved right after the constructor comes from this
  // open; 0 means no system error was recorded.
  errno = 0;
  c4_StorageRoot root(path.c_str(), engineMode(mode));
  const int error = errno;
  // Locks and damage get their own codes; kOpenFailed and kNoProblem are both decided below by
  // whether the strategy is valid.
  switch (root.problem()) {
    case c4_StorageRoot::kLockedHere:
      return Status(
          StatusCode::kLocked,
          "'" + path + "' is open in another storage of this process");
    case c4_StorageRoot::kLockedElsewhere:
      return Status(StatusCode::kLocked,
                    "'" + path + "' is open in another process");
    case c4_StorageRoot::kDamaged:
      return Status(StatusCode::kDamaged,
                    "'" + path + "' holds no complete commit");
    case c4_StorageRoot::kNoProblem:
    case c4_StorageRoot::kOpenFailed:
      break;
  }
  const c4_Strategy* strategy = root.strategy();
  // Any valid strategy is a success. A missing file in read-only mode gives kNotFound. Any other
  // failure, such as a missing directory in read-write mode, gives kIoError with the system's
  // text.
  if (strategy != nullptr && strategy->isValid()) return Access::storage(root);
  if (mode == OpenMode::kReadOnly && error == ENOENT)
    return Status(StatusCode::kNotFound, "no such file: '" + path + "'");
  return Status(StatusCode::kIoError,
                systemMessage("cannot open", path, error));
}

bool Storage::hasFile() const {
  const c4_Strategy* strategy = data_->root.strategy();
  return strategy != nullptr && strategy->isValid();
}

std::string Storage::description() const {
  return toString(data_->root.description());
}

// Parses the root description on every call; only its subview entries are views, and their order
// is the order in the description.
std::vector<std::string> Storage::viewNames() const {
  const std::unique_ptr<c4_FieldDef> layout =
      c4_FieldDef::parseRoot(data_->root.description().text());
  std::vector<std::string> names;
  for (int i = 0; i < layout->childCount(); ++i) {
    if (layout->child(i)->isSubview())
      names.push_back(toString(layout->child(i)->fieldName()));
  }
  return names;
}

// Matching ignores case, but the stored spelling is used to fetch the view, so "PEOPLE" returns
// "people".
Result<View> Storage::view(std::string_view name) const {
  const std::string wanted(name);
  for (const std::string& known : viewNames()) {
    if (c4_Str(known.c_str()).compareNoCase(wanted.c_str()) == 0)
      return Access::view(data_->root.view(known.c_str()));
  }
  return Status(StatusCode::kNotFound, "no view '" + wanted + "'");
}

// The description is checked first so that a malformed one reaches getAs() neither as a definition
// nor as a bare name; a valid one defines the view or redefines it.
Result<View> Storage::define(std::string_view description) {
  if (!isViewDescription(description))
    return Status(StatusCode::kInvalidArgument,
                  "not a view description (name[fields]): '" +
                      std::string(description) + "'");
  const std::string text(description);
  return Access::view(data_->root.getAs(text.c_str()));
}

// The existence check is case-insensitive. getAs() with the bare name, with no field list, then
// removes the view: the test sees description() become empty.
Status Storage::drop(std::string_view name) {
  if (!view(name).ok())
    return Status(StatusCode::kNotFound, "no view '" + std::string(name) + "'");
  data_->root.getAs(std::string(name).c_str());
  return Status();
}

// The file check comes first, because persist() and strategy() are used only once a file is open.
Status Storage::commit() {
  c4_StorageRoot& root = data_->root;
  if (!hasFile())
    return Status(StatusCode::kNoFile, "the storage has no file to commit to");
  // A read-only storage may commit only while an aside storage takes its commits, so its own file
  // is left as it was.
  if (root.persist()->mode() == c4_OpenMode::kReadOnly && !root.hasAside())
    return Status(StatusCode::kReadOnly, "the storage was opened read-only");
  if (root.commit()) return Status();
  return commitFailure(root.strategy()->failure);
}

// Unlike commit(), any read-only storage is refused here, aside or not (kReadOnly in the aside
// test).
Status Storage::commitFull() {
  c4_StorageRoot& root = data_->root;
  if (!hasFile())
    return Status(StatusCode::kNoFile, "the storage has no file to commit to");
  if (root.persist()->mode() == c4_OpenMode::kReadOnly)
    return Status(StatusCode::kReadOnly, "the storage was opened read-only");
  if (root.commit(true)) return Status();
  return commitFailure(root.strategy()->failure);
}

// The engine refuses an aside that is this storage or that already keeps its commits here; both
// map to kInvalidArgument.
Status Storage::setAside(Storage& aside) {
  if (!hasFile())
    return Status(StatusCode::kNoFile, "the storage has no file to keep");
  if (!data_->root.setAside(aside.data_->root))
    return Status(StatusCode::kInvalidArgument,
                  "the storage aside is this storage or keeps its commits "
                  "here");
  return Status();
}

// With no aside there is nothing to drop and the call succeeds. rollback(true) detaches the aside
// and reads the file again, so values return to those in the file.
Status Storage::dropAside() {
  if (!hasAside()) return Status();
  if (data_->root.rollback(true)) return Status();
  return Status(StatusCode::kIoError, "the datafile could not be read again");
}

bool Storage::hasAside() const { return data_->root.hasAside(); }

// A storage in memory has no committed state to return to, hence kNoFile before the engine is
// asked.
Status Storage::rollback() {
  if (!hasFile())
    return Status(StatusCode::kNoFile, "the storage has no file to go back to");
  if (data_->root.rollback()) return Status();
  return Status(StatusCode::kIoError, "the datafile could not be read again");
}

void Storage::setAutoCommit(bool on) { data_->root.autoCommit(on); }

// Both the engine's save and the flush must succeed; the flush pushes out buffered bytes, and a
// stream that fails to take them turns the result into kIoError.
Status Storage::saveTo(std::ostream& out) const {
  internal::OutputStream stream(out);
  if (!data_->root.saveTo(stream) || !out.flush())
    return Status(StatusCode::kIoError,
                  "the stream did not take the whole datafile");
  return Status();
}

Status Storage::saveTo(const std::string& path) const {
  if (!usablePath(path)) return badPath(path);
  errno = 0;
  // trunc replaces any earlier content; binary stops newline translation from changing the
  // datafile's bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    return Status(StatusCode::kIoError,
                  systemMessage("cannot write", path, errno));
  // close() writes what the file buffer still holds, so a failure can only be seen on out
  // afterwards.
  Status status = saveTo(out);
  out.close();
  // The failure after close is reported only when saving itself succeeded, so an earlier, more
  // specific status is not overwritten.
  if (status.ok() && !out)
    return Status(StatusCode::kIoError,
                  systemMessage("cannot write", path, errno));
  return status;
}

// Any refusal by the engine becomes kInvalidArgument; the tests show the storage keeps its
// previous content after loading text that is not a datafile.
Status Storage::loadFrom(std::istream& in) {
  internal::InputStream stream(in);
  if (data_->root.loadFrom(stream)) return Status();
  return Status(StatusCode::kInvalidArgument,
                "the stream holds no readable datafile");
}

Status Storage::loadFrom(const std::string& path) {
  if (!usablePath(path)) return badPath(path);
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  // errno is read at once, before other calls can change it; ENOENT becomes kNotFound and anything
  // else kIoError.
  if (!in) {
    const int error = errno;
    return Status(
        error == ENOENT ? StatusCode::kNotFound : StatusCode::kIoError,
        systemMessage("cannot read", path, error));
  }
  return loadFrom(in);
}

}  // namespace dorvane
