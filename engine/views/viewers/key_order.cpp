// c4_KeyOrder: comparing a view's rows with key rows on key properties.

#include "views/viewers/key_order.h"

#include "core/cell_ref.h"
#include "core/handler.h"
#include "core/sequence.h"
#include "core/value_types.h"

namespace {

// Whether seq has a column for prop with prop's type.
bool hasColumnOf(c4_Sequence* seq, const c4_Prop& prop) {
  // The type check makes a key row that holds a property under another type count as lacking it.
  // Its bytes then fall back to the default instead of being read by the base's type.
  const int column = seq->findColumn(prop.propId());
  return column >= 0 &&
         seq->handlerAt(column)->property().typeCode() == prop.typeCode();
}

}  // namespace

c4_KeyOrder::c4_KeyOrder(const c4_ViewHandle& base,
                         const std::vector<c4_Prop>& keys)
    : base_(base) {
  // Keys the base lacks are skipped, and a repeated key keeps only its first place. The base's own
  // property is stored, so comparisons use the base's type, not the requested one.
  for (const c4_Prop& key : keys) {
    const int column = base.sequence()->findColumn(key.propId());
    if (column >= 0 && !isKey(key.propId()))
      keys_.push_back(base.nthProperty(column));
  }
}

bool c4_KeyOrder::isKey(int propId) const {
  for (const c4_Prop& key : keys_) {
    if (key.propId() == propId) return true;
  }
  return false;
}

bool c4_KeyOrder::coveredBy(const c4_RowCursor& key) const {
  for (const c4_Prop& prop : keys_) {
    if (!hasColumnOf(key.sequence, prop)) return false;
  }
  return true;
}

void c4_KeyOrder::keyValue(const c4_RowCursor& key, const c4_Prop& prop,
                           c4_ByteBuf& bytes) {
  // Falls back to the type's default when the property is missing, has another type, or cannot be
  // read.
  if (!hasColumnOf(key.sequence, prop) || !c4_CellRef(key, prop).read(bytes))
    c4_ValueTypes::clearedValue(prop.typeCode(), bytes);
}

void c4_KeyOrder::baseValue(int row, const c4_Prop& prop,
                            c4_ByteBuf& bytes) const {
  c4_Sequence* seq = base_.sequence();
  // A row outside the base reads as the default, so bisecting up to rowCount never reads past the
  // view.
  if (row < 0 || row >= seq->rowCount() || !hasColumnOf(seq, prop) ||
      !seq->readCell(row, prop.propId(), bytes))
    c4_ValueTypes::clearedValue(prop.typeCode(), bytes);
}

c4_KeyOrder::Values c4_KeyOrder::valuesOf(const c4_RowCursor& key) const {
  Values values;
  c4_ByteBuf value;
  for (const c4_Prop& prop : keys_) {
    keyValue(key, prop, value);
    // Each value gets its own buffer, because value is reused for the next property.
    values.emplace_back(value.data(), value.size(), true);
  }
  return values;
}

template <typename KeyAt>
int c4_KeyOrder::compareWith(int row, KeyAt keyAt) {
  // Counted once per row comparison, however many key properties are compared.
  ++comparisons_;
  c4_ByteBuf own;
  for (size_t i = 0; i < keys_.size(); ++i) {
    const c4_Prop& prop = keys_[i];
    baseValue(row, prop, own);
    const int d = c4_ValueTypes::compareValues(prop.typeCode(), own, keyAt(i));
    if (d != 0) return d;
  }
  return 0;
}

int c4_KeyOrder::compare(int row, const c4_RowCursor& key) {
  c4_ByteBuf other;
  // One buffer serves every property: compareValues has finished with each value before keyAt
  // overwrites it for the next one.
  return compareWith(row, [&](size_t i) -> const c4_ByteBuf& {
    keyValue(key, keys_[i], other);
    return other;
  });
}

int c4_KeyOrder::compare(int row, const Values& key) {
  return compareWith(row,
                     [&key](size_t i) -> const c4_ByteBuf& { return key[i]; });
}

// Compares raw bytes, unlike compare, so a text that changes only in letter case counts as
// different here.
bool c4_KeyOrder::sameBytes(int row, const c4_RowCursor& values) const {
  c4_ByteBuf own;
  c4_ByteBuf other;
  for (const c4_Prop& prop : keys_) {
    baseValue(row, prop, own);
    keyValue(values, prop, other);
    if (own != other) return false;
  }
  return true;
}
