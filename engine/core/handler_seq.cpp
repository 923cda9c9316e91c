// c4_HandlerSeq: tables with one handler per property; restructuring,
// loading structure, moving rows between tables and teardown.

#include "core/handler_seq.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/check.h"
#include "core/format_home.h"
#include "core/handler.h"
#include "core/handler_factory.h"
#include "core/prop.h"
#include "core/subview_column.h"
#include "core/varint.h"

namespace {

c4_SubviewColumn* subviewFormat(c4_Handler* handler) {
  return handler->subviewColumn();
}

c4_Prop propertyOf(const c4_FieldDef& field) {
  return c4_Prop(field.typeCode(), field.fieldName().text());
}

}  // namespace

c4_HandlerSeq::c4_HandlerSeq(c4_FormatHome* home)
    : home_(home), field_(nullptr), parent_(nullptr), rows_(0), depth_(0) {}

c4_HandlerSeq::c4_HandlerSeq(std::unique_ptr<c4_FieldDef> layout)
    : c4_HandlerSeq(nullptr) {
  applyLayout(std::move(layout));
}

c4_HandlerSeq::c4_HandlerSeq(c4_HandlerSeq& parent,
                             const c4_Handler* subviewHandler)
    : home_(parent.home_),
      field_(parent.fieldForHandler(subviewHandler)),
      parent_(&parent),
      rows_(0),
      depth_(parent.depth_ + 1) {
  for (int i = 0; i < fieldCount(); ++i)
    appendHandler(makeHandler(propertyOf(*fieldAt(i))));
}

c4_HandlerSeq::~c4_HandlerSeq() {
  const bool wasRoot = isRoot();
  c4_FormatHome* home = home_;
  if (wasRoot && home != nullptr) home->doAutoCommit();
  detachFromParent();
  detachFromStorage(true);
  while (!handlers_.empty()) {
    std::unique_ptr<c4_Handler> last = std::move(handlers_.back());
    handlers_.pop_back();
  }
  clearColumnCache();
  ownedField_.reset();
  if (wasRoot) delete home;
}

void c4_HandlerSeq::defineRoot() {
  rows_ = 1;
  parent_ = this;
  ownedField_ = c4_FieldDef::parseRoot("");
  field_ = ownedField_.get();
}

// --- c4_Sequence ---

int c4_HandlerSeq::appendHandler(c4_Handler* handler) {
  handlers_.emplace_back(handler);
  return handlerCount() - 1;
}

c4_Handler* c4_HandlerSeq::makeHandler(const c4_Prop& prop) {
  return createFormat(prop, *this);
}

const char* c4_HandlerSeq::structureText() {
  if (field_ == nullptr) return nullptr;
  return useTempBuffer(field_->childrenText().text());
}

c4_Persist* c4_HandlerSeq::persistence() {
  return home_ != nullptr ? home_->persist() : nullptr;
}

// --- Layout ---

int c4_HandlerSeq::fieldCount() const {
  return field_ != nullptr ? field_->childCount() : 0;
}

const c4_FieldDef* c4_HandlerSeq::fieldAt(int index) const {
  return field_ != nullptr ? field_->child(index) : nullptr;
}

char c4_HandlerSeq::columnType(int column) {
  return handlerAt(column)->property().typeCode();
}

bool c4_HandlerSeq::isSubviewColumn(int column) {
  return columnType(column) == 'V';
}

c4_HandlerSeq* c4_HandlerSeq::subviewAt(int column, int row) {
  c4_SubviewColumn* format = subviewFormat(handlerAt(column));
  return format != nullptr ? format->subviewAt(row) : nullptr;
}

const c4_FieldDef* c4_HandlerSeq::fieldForHandler(
    const c4_Handler* handler) const {
  const int described =
      std::min(fieldCount(), static_cast<int>(handlers_.size()));
  for (int i = 0; i < described; ++i) {
    if (handlers_[static_cast<size_t>(i)].get() == handler) return fieldAt(i);
  }
  return nullptr;
}

// --- Restructuring ---

void c4_HandlerSeq::applyLayout(std::unique_ptr<c4_FieldDef> layout) {
  // The old layout lives until the subviews have taken the new one.
  std::unique_ptr<c4_FieldDef> old = std::move(ownedField_);
  ownedField_ = std::move(layout);
  restructure(ownedField_.get(), false, true);
}

void c4_HandlerSeq::applyLayout(const c4_FieldDef* layout, bool dropLayout) {
  adoptLayout(layout, dropLayout, true);
}

void c4_HandlerSeq::adoptLayout(const c4_FieldDef* layout, bool dropLayout,
                                bool buildFirst) {
  std::unique_ptr<c4_FieldDef> old = std::move(ownedField_);
  restructure(layout, dropLayout, buildFirst);
}

// Stored subviews are built first (buildFirst), so that their stored
// columns are read in the order they were written, before columns move or
// lose their layout. Teardown skips this: its tables are going away.
void c4_HandlerSeq::restructure(const c4_FieldDef* layout, bool dropLayout,
                                bool buildFirst) {
  if (buildFirst) buildStoredSubviews();
  if (layout != nullptr) matchColumns(*layout);
  field_ = dropLayout ? nullptr : layout;
  relayoutSubviews(buildFirst);
  DORVANE_ASSERT(isSound());
}

void c4_HandlerSeq::buildStoredSubviews() {
  for (int c = 0; c < handlerCount(); ++c) {
    if (c4_SubviewColumn* format = subviewFormat(handlerAt(c)))
      format->setupSubviews();
  }
}

// Brings the described columns to the front in layout order: existing
// columns move, new ones start with default values in every row. In a
// table without rows a column of another type is replaced.
void c4_HandlerSeq::matchColumns(const c4_FieldDef& layout) {
  for (int k = 0; k < layout.childCount(); ++k) {
    const c4_Prop prop = propertyOf(*layout.child(k));
    int column = columnFrom(k, prop.propId());
    if (column >= 0 && rows_ == 0 && columnType(column) != prop.typeCode()) {
      removeHandler(column);
      column = -1;
    }
    if (column == k) continue;
    if (column < 0) {
      std::unique_ptr<c4_Handler> handler(makeHandler(prop));
      handler->defineFrom(rows_, nullptr);
      handlers_.insert(handlers_.begin() + k, std::move(handler));
    } else {
      // column > k: the first k positions hold the first k fields.
      const auto first = handlers_.begin();
      std::rotate(first + k, first + column, first + column + 1);
    }
    clearColumnCache();
  }
}

// The column at or after position first that holds propId, or -1. The
// columns before first hold the fields already placed, so they need no
// search; a column already in place is found in one step, and a layout
// placed on a table without columns (as when loading) costs one step per
// field rather than a search through all columns placed so far.
int c4_HandlerSeq::columnFrom(int first, int propId) {
  if (propId < 0) return -1;
  for (int c = first; c < handlerCount(); ++c) {
    if (handlerAt(c)->propId() == propId) return c;
  }
  return -1;
}

bool c4_HandlerSeq::retypesValues(const c4_FieldDef& layout) {
  std::unordered_map<int, const c4_FieldDef*> fields;
  for (int k = 0; k < layout.childCount(); ++k) {
    const c4_FieldDef* field = layout.child(k);
    fields.emplace(propertyOf(*field).propId(), field);
  }
  buildStoredSubviews();
  for (int c = 0; c < handlerCount(); ++c) {
    const auto hit = fields.find(handlerAt(c)->propId());
    if (hit == fields.end()) continue;
    const c4_FieldDef& field = *hit->second;
    if (field.typeCode() != columnType(c)) {
      if (rows_ > 0) return true;
    } else if (field.isSubview() && subviewsRetype(c, field)) {
      return true;
    }
  }
  return false;
}

bool c4_HandlerSeq::subviewsRetype(int column, const c4_FieldDef& field) {
  c4_SubviewColumn* format = subviewFormat(handlerAt(column));
  if (format == nullptr) return false;
  for (int row = 0; row < format->entryCount(); ++row) {
    c4_HandlerSeq* subview = format->existingSubview(row);
    if (subview != nullptr && subview->retypesValues(field)) return true;
  }
  return false;
}

void c4_HandlerSeq::removeUndescribedColumn(int column) {
  if (column < fieldCount() || column >= handlerCount()) return;
  removeHandler(column);
}

// Gives every existing subview the layout of its column, or strips the
// layout from subviews of columns that are no longer described.
void c4_HandlerSeq::relayoutSubviews(bool buildFirst) {
  std::unique_ptr<c4_FieldDef> empty;
  for (int c = 0; c < handlerCount(); ++c) {
    c4_SubviewColumn* format = subviewFormat(handlerAt(c));
    if (format == nullptr) continue;
    for (int row = 0; row < format->entryCount(); ++row) {
      c4_HandlerSeq* subview = format->existingSubview(row);
      if (subview == nullptr) continue;
      if (c < fieldCount()) {
        subview->applyLayout(fieldAt(c), false);
      } else if (subview->field() != nullptr) {
        if (!empty) empty = c4_FieldDef::parseRoot("");
        subview->adoptLayout(empty.get(), true, buildFirst);
      }
    }
  }
}

// --- Checks ---

bool c4_HandlerSeq::isSound() const {
  const int described = fieldCount();
  const int columns = static_cast<int>(handlers_.size());
  if (columns < described) return false;
  for (int c = 0; c < columns; ++c) {
    const c4_Handler& handler = *handlers_[static_cast<size_t>(c)];
    if (c < described && handler.propId() != propertyOf(*fieldAt(c)).propId())
      return false;
    if (handler.isStored() != (home_ != nullptr)) return false;
  }
  return true;
}

// --- Loading ---

bool c4_HandlerSeq::loadStructure(c4_VarintReader& cursor, bool withText) {
  cursor.readNumber();  // reserved
  if (withText && !readDescription(cursor)) return failLoad();
  const int32_t rows = cursor.readNumber();
  if (cursor.failed() || rows < 0 || rows > kMaxStoredRows) return failLoad();
  if (isRoot() && rows != 1) return failLoad();
  if (rows == 0) return true;
  setRowCount(rows);
  const int described = fieldCount();
  for (int c = 0; c < handlerCount(); ++c)
    handlerAt(c)->defineFrom(rows, c < described ? &cursor : nullptr);
  if (cursor.failed()) return failLoad();
  if (!isRoot() && !subviewDataCoversRows(described)) return failLoad();
  DORVANE_ASSERT(isSound());
  return true;
}

// A row count costs nothing in integer, bytes and string columns whose
// values are all empty, but a subview column stores at least two bytes
// for each row. Where it does not, the count is damage; the check keeps
// the rows a table claims bounded by the bytes that hold them, since
// every row is written back as at least two bytes. (The root's one row is
// checked by its subview columns reading as empty instead.)
bool c4_HandlerSeq::subviewDataCoversRows(int described) {
  for (int c = 0; c < described; ++c) {
    c4_SubviewColumn* format = subviewFormat(handlerAt(c));
    if (format != nullptr && !format->storedDataCoversRows()) return false;
  }
  return true;
}

bool c4_HandlerSeq::readDescription(c4_VarintReader& cursor) {
  const int32_t length = cursor.readNumber();
  if (cursor.failed() || length < 0) return false;
  if (length == 0) return true;
  const uint8_t* text = cursor.readBytes(length);
  if (text == nullptr) return false;
  const std::string description(reinterpret_cast<const char*>(text),
                                static_cast<size_t>(length));
  applyLayout(c4_FieldDef::parseRoot(description.c_str()));
  return true;
}

// Damaged structure: no rows (a root keeps its one row) and every column
// empty, so nothing half-read remains.
bool c4_HandlerSeq::failLoad() {
  if (!isRoot()) rows_ = 0;
  for (int c = 0; c < handlerCount(); ++c)
    handlerAt(c)->defineFrom(rows_, nullptr);
  DORVANE_ASSERT(isSound());
  return false;
}

void c4_HandlerSeq::loadOldStructure() {
  if (home_ == nullptr) return;
  for (int c = 0; c < fieldCount(); ++c)
    handlerAt(c)->defineLegacy(fieldAt(c)->parsedTypeCode(), *home_);
  if (!isRoot() && !legacySubviewsCoverRows(fieldCount())) failLoad();
  DORVANE_ASSERT(isSound());
}

// The legacy stream holds a row count for every row of a subview column,
// so its rows are bounded by the stream's bytes as those of the current
// layout are by the subview data (subviewDataCoversRows).
bool c4_HandlerSeq::legacySubviewsCoverRows(int described) {
  for (int c = 0; c < described; ++c) {
    c4_SubviewColumn* format = subviewFormat(handlerAt(c));
    if (format != nullptr && format->legacyRowsMissing()) return false;
  }
  return true;
}

// --- Teardown ---

void c4_HandlerSeq::detachFromParent() {
  if (field_ != nullptr) {
    const std::unique_ptr<c4_FieldDef> empty = c4_FieldDef::parseRoot("");
    adoptLayout(empty.get(), true, false);
  }
  parent_ = nullptr;
}

void c4_HandlerSeq::detachFromStorage(bool full) {
  if (home_ == nullptr) return;
  for (int c = handlerCount() - 1; c >= 0; --c) {
    if (isSubviewColumn(c)) detachSubviews(c, full);
    if ((full || c >= fieldCount()) && handlerAt(c)->isStored())
      removeHandler(c);
  }
  if (full) home_ = nullptr;
}

// A partial detach (before a commit) first builds the stored subviews, so
// that every column of the storage is known to be in use before the
// commit allocates space.
void c4_HandlerSeq::detachSubviews(int column, bool full) {
  c4_SubviewColumn* format = subviewFormat(handlerAt(column));
  if (format == nullptr) return;
  if (!full) format->setupSubviews();
  for (int row = 0; row < format->entryCount(); ++row) {
    if (c4_HandlerSeq* subview = format->existingSubview(row))
      subview->detachFromStorage(full);
  }
}

void c4_HandlerSeq::removeHandler(int column) {
  // Taken out of the list before it is destroyed: a subview column's
  // destructor tears down its subviews, which must see a consistent table.
  std::unique_ptr<c4_Handler> handler =
      std::move(handlers_[static_cast<size_t>(column)]);
  handlers_.erase(handlers_.begin() + column);
  clearColumnCache();
}

// --- Whole-table operations ---

void c4_HandlerSeq::swapAllByteOrder() {
  for (int c = 0; c < handlerCount(); ++c) handlerAt(c)->swapByteOrder();
}

// Every column, described or not: an undescribed stored column may refer
// to the mapping as much as a described one.
void c4_HandlerSeq::releaseMappings() {
  for (int c = 0; c < handlerCount(); ++c) handlerAt(c)->releaseMapping();
}

void c4_HandlerSeq::exchangeRows(int row, c4_HandlerSeq& other, int otherRow) {
  const int columns = std::min(handlerCount(), other.handlerCount());
  for (int c = 0; c < columns; ++c) {
    c4_SubviewColumn* mine = subviewFormat(handlerAt(c));
    c4_SubviewColumn* theirs = subviewFormat(other.handlerAt(c));
    // Subviews change tables only within one storage; elsewhere their
    // rows are copied like any other value.
    if (mine != nullptr && theirs != nullptr && home_ == other.home_) {
      mine->exchangeSubview(row, *theirs, otherRow);
      adoptSubview(mine->existingSubview(row), c);
      other.adoptSubview(theirs->existingSubview(otherRow), c);
    } else {
      exchangeValues(*handlerAt(c), row, *other.handlerAt(c), otherRow);
    }
  }
}

void c4_HandlerSeq::adoptSubview(c4_HandlerSeq* subview, int column) {
  if (subview == nullptr) return;
  subview->setParent(this);
  subview->applyLayout(fieldAt(column), false);
}

void c4_HandlerSeq::exchangeValues(c4_Handler& a, int rowA, c4_Handler& b,
                                   int rowB) {
  if (a.property().typeCode() == 'V') {
    exchangeSubviewCopies(a, rowA, b, rowB);
    return;
  }
  c4_ByteBuf value;
  a.fetchValue(rowA, value, false);
  const c4_ByteBuf first(value.data(), value.size(), true);
  b.fetchValue(rowB, value, false);
  const c4_ByteBuf second(value.data(), value.size(), true);
  a.setItem(rowA, second);
  b.setItem(rowB, first);
}

// Subview values name tables that setItem replaces (and tears down), so
// the first one is copied aside before either row changes.
void c4_HandlerSeq::exchangeSubviewCopies(c4_Handler& a, int rowA,
                                          c4_Handler& b, int rowB) {
  c4_HandlerSeq holder;
  const int column = holder.ensureColumn(a.property());
  if (column < 0) return;
  holder.resize(1);
  c4_ByteBuf value;
  a.fetchValue(rowA, value, true);
  holder.handlerAt(column)->setItem(0, value);
  b.fetchValue(rowB, value, true);
  a.setItem(rowA, value);
  holder.handlerAt(column)->fetchValue(0, value, true);
  b.setItem(rowB, value);
}
