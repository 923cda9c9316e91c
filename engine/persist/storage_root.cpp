// Storages: opening, views and layout, commit and rollback, streams, and
// what lies beneath them (see storage_root.h).

#include "persist/storage_root.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/strategy.h"
#include "persist/aside/aside_log.h"
#include "persist/commit/space_map.h"
#include "persist/io/file_strategy.h"
#include "persist/persist.h"
#include "persist/records/end_scan.h"

namespace {

// The top-level field of root named name (ignoring case), or null.
const c4_FieldDef* topField(const c4_HandlerSeq& root, const c4_Str& name) {
  // Linear search in field order; the first field whose name matches wins.
  for (int i = 0; i < root.fieldCount(); ++i) {
    const c4_FieldDef* field = root.fieldAt(i);
    if (field->fieldName().compareNoCase(name.text()) == 0) return field;
  }
  return nullptr;
}

// Joins field descriptions with commas, so the result carries no enclosing brackets.
void appendField(std::string& out, const c4_Str& text) {
  if (!out.empty()) out += ',';
  out.append(text.text(), size_t(text.length()));
}

}  // namespace

// A default c4_Strategy in read-only mode; nothing is loaded.
c4_StorageRoot::c4_StorageRoot()
    : c4_ViewHandle(makeRoot(new c4_Strategy, true, c4_OpenMode::kReadOnly)) {}

c4_StorageRoot::c4_StorageRoot(c4_Strategy* strategy, bool owned,
                               c4_OpenMode mode)
    : c4_ViewHandle(makeRoot(strategy, owned, mode)) {
  // On a strategy that is not valid, nothing is loaded and the storage stays empty.
  if (strategy->isValid()) persist()->loadRoot();
}

c4_StorageRoot::c4_StorageRoot(const char* path, c4_OpenMode mode)
    : c4_ViewHandle(openFile(path, mode)) {
  if (strategy()->isValid()) persist()->loadRoot();
}

c4_StorageRoot::c4_StorageRoot(const c4_ViewHandle& view)
    : c4_ViewHandle(rootOf(view)) {}

c4_HandlerSeq* c4_StorageRoot::makeRoot(c4_Strategy* strategy, bool owned,
                                        c4_OpenMode mode) {
  c4_Persist* persist = new c4_Persist(strategy, owned, mode);
  return persist->newRoot();
}

// A failed open does not stop construction: the root is built on the invalid strategy, and
// problem() and systemError() report why.
c4_HandlerSeq* c4_StorageRoot::openFile(const char* path, c4_OpenMode mode) {
  c4_FileStrategy* strategy = new c4_FileStrategy();
  strategy->dataOpen(path, mode);
  return makeRoot(strategy, true, mode);
}

c4_HandlerSeq* c4_StorageRoot::rootOf(const c4_ViewHandle& view) {
  c4_HandlerSeq* seq = dynamic_cast<c4_HandlerSeq*>(view.sequence());
  // Only a root that has a c4_Persist counts as a storage; any other view yields a fresh in-memory
  // storage instead.
  if (seq != nullptr && seq->isRoot() && seq->persistence() != nullptr) {
    return seq;
  }
  return makeRoot(new c4_Strategy, true, c4_OpenMode::kReadOnly);
}

c4_HandlerSeq& c4_StorageRoot::root() const {
  // Every constructor hands c4_ViewHandle a c4_HandlerSeq root, which is what makes this cast
  // hold.
  return *static_cast<c4_HandlerSeq*>(sequence());
}

c4_Persist* c4_StorageRoot::persist() const { return root().persistence(); }

c4_Strategy* c4_StorageRoot::strategy() const {
  c4_Persist* p = persist();
  return p != nullptr ? p->strategy() : nullptr;
}

// --- Views and layout ---

c4_Str c4_StorageRoot::description(const char* name) const {
  // A null or empty name selects the root itself; any other name goes through view(), which adds a
  // missing column.
  c4_Sequence* seq =
      name == nullptr || *name == 0 ? &root() : view(name).sequence();
  const char* text = seq->structureText();
  return text != nullptr ? c4_Str(text) : c4_Str();
}

bool c4_StorageRoot::setStructure(const char* text) {
  // An unchanged description returns at once, without parsing or touching the layout.
  if (description() == text) return true;
  std::unique_ptr<c4_FieldDef> layout = c4_FieldDef::parseRoot(text);
  // Refused before anything is applied, so the storage is left as it was.
  if (root().retypesValues(*layout)) return false;
  root().applyLayout(std::move(layout));
  return true;
}

c4_ViewHandle c4_StorageRoot::view(const char* name) const {
  c4_HandlerSeq& seq = root();
  // ensureColumn adds a missing view column; a negative result means the name belongs to a column
  // that is not a view, which yields an empty handle.
  const int column = seq.ensureColumn(c4_ViewProp(name));
  return c4_ViewHandle(column >= 0 ? seq.subviewAt(column, 0) : nullptr);
}

// The root's field list with field in place of the top-level view of its
// name (appended when new), or without that view when field is no subview.
std::string c4_StorageRoot::structureWith(const c4_FieldDef& field) const {
  // For example, with root "a[x:I],b[y:S]": field "a[z:F]" gives "a[z:F],b[y:S]", a bare "a" gives
  // "b[y:S]", and "c[w:I]" gives "a[x:I],b[y:S],c[w:I]".
  std::string layout;
  bool replaced = false;
  for (int i = 0; i < root().fieldCount(); ++i) {
    const c4_FieldDef* old = root().fieldAt(i);
    if (old->fieldName().compareNoCase(field.fieldName().text()) != 0) {
      appendField(layout, old->toText(false));
    } else if (field.isSubview()) {
      appendField(layout, field.toText(false));
      replaced = true;
    }
  }
  if (field.isSubview() && !replaced) appendField(layout, field.toText(false));
  return layout;
}

bool c4_StorageRoot::canDefine(const char* text) const {
  const char* cursor = text;
  // Parses only the first definition in text; cursor is left past it.
  const c4_FieldDef field(cursor, nullptr);
  // Dropping a view retypes nothing, so it is always allowed.
  if (!field.isSubview()) return true;
  return !root().retypesValues(
      *c4_FieldDef::parseRoot(structureWith(field).c_str()));
}

// Dropping a view drops its rows: the column that held them goes with its
// description, so a view defined again under that name starts empty.
c4_ViewHandle c4_StorageRoot::getAs(const char* text) {
  // When the view already has exactly these children (ignoring case), it is returned without
  // restructuring.
  const char* bracket = std::strchr(text, '[');
  if (bracket != nullptr) {
    const c4_Str name(text, int(bracket - text));
    const c4_FieldDef* existing = topField(root(), name);
    if (existing != nullptr && existing->isSubview() &&
        ("[" + existing->childrenText() + "]").compareNoCase(bracket) == 0) {
      return view(name.text());
    }
  }
  const char* cursor = text;
  const c4_FieldDef field(cursor, nullptr);
  if (!setStructure(structureWith(field).c_str())) return c4_ViewHandle();
  if (field.isSubview()) return view(field.fieldName().text());
  // The description no longer names the view, and removing its column as well discards the rows.
  root().removeUndescribedColumn(findProperty(field.fieldName().text()));
  return c4_ViewHandle();
}

// --- Commit, rollback, streams ---

bool c4_StorageRoot::commit(bool full) {
  c4_Persist* p = persist();
  // Short-circuits, so Commit runs only on a valid strategy.
  return p != nullptr && p->strategy()->isValid() && p->Commit(full);
}

bool c4_StorageRoot::rollback(bool full) {
  c4_Persist* p = persist();
  if (p == nullptr || !p->strategy()->isValid()) return false;
  const bool ok = p->rollback(full);
  // The rollback built a new root; this handle moves to it, and views from the old root stay
  // detached.
  c4_ViewHandle::operator=(c4_ViewHandle(p->root()));
  return ok;
}

bool c4_StorageRoot::setAside(const c4_StorageRoot& other) {
  c4_Persist* p = persist();
  if (p == nullptr || !p->setAside(other)) return false;
  c4_ViewHandle::operator=(c4_ViewHandle(p->root()));
  return true;
}

bool c4_StorageRoot::hasAside() const {
  const c4_Persist* p = persist();
  return p != nullptr && p->aside() != nullptr;
}

void c4_StorageRoot::detachAside() {
  if (c4_Persist* p = persist()) p->detachAside();
}

bool c4_StorageRoot::keepsAside() const {
  const c4_Persist* p = persist();
  return p != nullptr && !p->asideUsers().empty();
}

void c4_StorageRoot::detachAsideUsers() {
  c4_Persist* p = persist();
  if (p == nullptr) return;
  // Each user's storage lets go of its log, which removes it from the list.
  while (!p->asideUsers().empty()) {
    c4_AsideLog* log = p->asideUsers().back();
    log->owner()->detachAside();
  }
}

bool c4_StorageRoot::autoCommit(bool flag) {
  c4_Persist* p = persist();
  return p != nullptr && p->autoCommit(flag);
}

bool c4_StorageRoot::loadFrom(c4_Stream& stream) {
  // The holder keeps the loaded root alive until its row has been copied.
  c4_HandlerSeq* loaded = c4_Persist::loadFromStream(stream);
  if (loaded == nullptr) return false;
  const c4_ViewHandle holder(loaded);
  const char* text = loaded->structureText();
  const c4_Str layout(text != nullptr ? text : "");
  c4_HandlerSeq& seq = root();
  // Emptying the root first leaves no rows for setStructure to find, so the loaded layout cannot
  // be refused for retyping values.
  seq.resize(0);
  setStructure(layout.text());
  // Copies the loaded datafile's one root row into the emptied root.
  seq.insertRowsAt(0, c4_RowCursor(loaded, 0), 1);
  return true;
}

bool c4_StorageRoot::saveTo(c4_Stream& stream) const {
  return c4_Persist::saveToStream(stream, root());
}

int c4_StorageRoot::freeSpace(int64_t* bytes) const {
  c4_Persist* p = persist();
  return p != nullptr ? p->freeSpace(bytes) : -1;
}

// --- What lies beneath ---

bool c4_StorageRoot::hasFile() const {
  const c4_Strategy* s = strategy();
  return s != nullptr && s->isValid();
}

// The map's first pair is (0, 0) and its last (limit, top): all entries
// but the first and the last.
bool c4_StorageRoot::freeSpaceBounds(std::vector<int32_t>* bounds) const {
  const c4_Persist* p = persist();
  const c4_SpaceMap* map = p != nullptr ? p->spaceMap() : nullptr;
  if (map == nullptr) return false;
  const std::vector<int32_t>& entries = map->entries();
  // For example, entries {0, 0, 100, 140, 300, 500} give {0, 100, 140, 300}: the leading 0, one
  // free block, and the limit 300.
  bounds->assign(entries.begin() + 1, entries.end() - 1);
  return true;
}

c4_StorageRoot::Problem c4_StorageRoot::problem() const {
  const c4_Persist* p = persist();
  if (p != nullptr && p->damaged()) return kDamaged;
  // In-memory storages and storages on a caller's strategy only ever report kDamaged.
  const c4_FileStrategy* file = dynamic_cast<c4_FileStrategy*>(strategy());
  if (file == nullptr || file->isValid()) return kNoProblem;
  switch (file->openResult()) {
    case c4_FileStrategy::kLockedHere:
      return kLockedHere;
    case c4_FileStrategy::kLockedElsewhere:
      return kLockedElsewhere;
    default:
      return kOpenFailed;
  }
}

int c4_StorageRoot::systemError() const {
  const c4_Strategy* s = strategy();
  if (s == nullptr) return 0;
  const c4_FileStrategy* file = dynamic_cast<const c4_FileStrategy*>(s);
  // A failed open's error takes precedence over the strategy's own last error.
  if (file != nullptr && !file->isValid()) return file->openError();
  return s->systemError();
}

bool c4_StorageRoot::commitBeforeClose() {
  c4_Persist* p = persist();
  // autoCommit(false) reports whether automatic commit was on; when it was off there is nothing to
  // commit, and it stays off.
  if (p == nullptr || !p->autoCommit(false)) return true;
  // In mode 0 automatic commit never writes anything.
  if (p->mode() == c4_OpenMode::kReadOnly || !p->strategy()->isValid() ||
      p->Commit(false)) {
    return true;
  }
  // Only a failed commit restores automatic commit, so the caller can keep the storage and retry.
  p->autoCommit(true);
  return false;
}

// The end scan only reads: it takes no lock, so that it also works on a
// file that a storage has open for writing.
int c4_StorageRoot::datafileEnd(const char* path) {
  c4_FileStrategy strategy;
  strategy.setLocking(false);
  strategy.dataOpen(path, c4_OpenMode::kReadOnly);
  if (!strategy.isValid()) return kNoFile;
  const int end = c4_EndScan::locate(strategy, -1);
  // A negative result from the scan means the file holds no datafile.
  return end >= 0 ? end : kNoDatafile;
}
