// The storage API (see storage_api.h).

#include "api/storage_api.h"

#include <cstdio>
#include <memory>

#include "core/field_def.h"
#include "persist/io/file_stream.h"
#include "persist/io/strategy.h"

namespace dorvane {

namespace {

// Copies exactly length() characters of the engine string, not up to a terminator.
std::string toString(const c4_Str& text) {
  return std::string(text.text(), static_cast<size_t>(text.length()));
}

}  // namespace

// The mode is cast by value, so each OpenMode enumerator's number must equal that of the matching
// c4_OpenMode.
Storage Storage::open(const char* path, OpenMode mode) {
  return Storage(c4_StorageRoot(path, static_cast<c4_OpenMode>(mode)));
}

bool Storage::hasFile() const {
  const c4_Strategy* strategy = root_.strategy();
  return strategy != nullptr && strategy->isValid();
}

std::string Storage::description() const {
  return toString(root_.description());
}

std::vector<std::string> Storage::viewNames() const {
  const std::unique_ptr<c4_FieldDef> layout =
      c4_FieldDef::parseRoot(root_.description().text());
  std::vector<std::string> names;
  for (int i = 0; i < layout->childCount(); ++i) {
    if (layout->child(i)->isSubview())
      names.push_back(toString(layout->child(i)->fieldName()));
  }
  return names;
}

// Matching ignores case; the table is fetched under the stored spelling, and no match gives an
// empty optional.
std::optional<Table> Storage::view(const char* name) const {
  for (const std::string& known : viewNames()) {
    if (c4_Str(known.c_str()).compareNoCase(name) == 0)
      return Table(root_.view(known.c_str()));
  }
  return std::nullopt;
}

Table Storage::define(const char* description) {
  return Table(root_.getAs(description));
}

// Nothing happens when no view matches; otherwise getAs() with the bare name removes the view.
void Storage::drop(const char* name) {
  if (view(name)) root_.getAs(name);
}

bool Storage::commit() { return root_.commit(false); }

bool Storage::rollback() { return root_.rollback(false); }

void Storage::setAutoCommit(bool on) { root_.autoCommit(on); }

// The FILE is flushed after saving so that a write error held in stdio's buffer still makes the
// call return false.
bool Storage::saveTo(const char* path) const {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  c4_FileStream stream(file, true);
  return root_.saveTo(stream) && std::fflush(file) == 0;
}

// A missing or unreadable file gives false before the engine is asked; otherwise the result is
// whether the engine accepted the datafile.
bool Storage::loadFrom(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  c4_FileStream stream(file, true);
  return root_.loadFrom(stream);
}

}  // namespace dorvane
