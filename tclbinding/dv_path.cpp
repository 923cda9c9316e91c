// DvPath: parsing and lifetime of path texts; see dv_path.h.

#include "tclbinding/dv_path.h"

#include "core/cell_ref.h"
#include "core/prop.h"
#include "persist/storage_root.h"
#include "tclbinding/path_words.h"
#include "tclbinding/shared_state.h"

namespace {

long parses = 0;

}  // namespace

DvPath::DvPath(Tcl_Interp* interp, const c4_Str& text)
    : refCount_(1),
      interp_(interp),
      item_(nullptr),
      text_(text),
      generation_(DvPathGeneration::current()),
      invalidated_(false),
      detached_(false),
      resolved_(true),
      storageRoot_(false),
      tempSlot_(-1),
      prev_(nullptr),
      next_(nullptr) {}

void DvPath::release() {
  if (--refCount_ > 0) return;
  if (!detached_ && item_ != nullptr) item_->removePath(this);
  delete this;
}

long* DvPath::parseCounter() { return &parses; }

bool DvPath::isStale() const {
  return detached_ || invalidated_ || !resolved_ ||
         generation_ != DvPathGeneration::current();
}

void DvPath::emptyView() { view_ = c4_ViewHandle(); }

void DvPath::detach() {
  view_ = c4_ViewHandle();
  text_ = "?";
  item_ = nullptr;
  detached_ = true;
}

// Path grammar, with a reader over the text:
//   tag                      the storage's root view
//   tag.view                 its top-level view (created when missing)
//   ... row.prop             the subview prop in that row, while prop is a
//                            subview property of the view
// A trailing row number is not part of the path; parsing returns where it
// starts. Text that does not follow the grammar leaves the path unresolved
// with an empty view and the whole text, so that it names no row at all
// rather than another one: a row part that is no number ("db.v!x") or has
// more after its digits ("db.v!1e9", "db.v!1junk"), and a name after a row
// that is no property of the view ("db.v!0.nosuch!0", "db.v!1.5"). A name
// of a property that is not a subview ends the path at the row before it
// ("db.v!3.name!0" is row 3 of db.v). A subview of a row the view does not have
// ("db.v!9.sub!0" on a shorter view) leaves it unresolved too, with its
// trailing row number, so that it resolves once the row exists.
int DvPath::parse(DvWorkspace& workspace) {
  ++parses;
  DvWordReader reader(text_.text(), text_.length());
  item_ = workspace.findItem(reader.next());
  view_ = c4_ViewHandle();
  if (item_ == nullptr) return reader.position();
  c4_StorageRoot& storage = item_->storage();
  if (reader.atEnd()) {
    view_ = storage;
    storageRoot_ = true;
    return text_.length();
  }
  view_ = storage.view(reader.next().text());
  while (!reader.atEnd()) {
    int mark = reader.position();
    int row = 0;
    if (!reader.nextRowNumber(&row)) return unresolve(text_.length());
    if (reader.atEnd()) return mark;
    c4_Str name = reader.next();
    if (!resolved_) continue;  // keep the whole text for a later parse
    int column = view_.findProperty(name.text());
    // A name the view does not have names nothing; a property that holds
    // no subviews ends the path at the row before it.
    if (column < 0) return unresolve(text_.length());
    if (view_.nthProperty(column).typeCode() != 'V') return mark;
    if (row >= view_.rowCount()) {
      unresolve(0);
      continue;
    }
    view_ = c4_CellRef(view_.row(row), view_.nthProperty(column)).asView();
  }
  return reader.position();
}

int DvPath::unresolve(int used) {
  view_ = c4_ViewHandle();
  resolved_ = false;
  return used;
}

void DvPath::trimTo(int used) {
  int keep = used;
  while (keep > 0 && static_cast<unsigned char>(text_.charAt(keep - 1)) < '0')
    --keep;
  if (keep < text_.length()) text_ = text_.left(keep);
}
