// The criteria of a selection, prepared for a scan; see select_condition.h.

#include "tclbinding/select_condition.h"

#include <cstring>

#include "core/cell_ref.h"
#include "core/handler.h"
#include "core/row_value.h"
#include "core/sequence.h"
#include "core/value_types.h"
#include "core/view_handle.h"
#include "tclbinding/cell_value.h"
#include "tclbinding/keyword_match.h"
#include "tclbinding/selector.h"

DvSelectCondition::DvSelectCondition(int kind, const c4_ViewHandle& props,
                                     Tcl_Obj* value)
    : kind_(kind),
      value_(value),
      text_(nullptr),
      length_(0),
      seq_(nullptr),
      convertible_(false),
      column_(nullptr),
      regexp_(nullptr) {
  // The condition keeps its own copy of the properties, in view order, so exact_[i] below pairs
  // with props_[i].
  for (int i = 0; i < props.propertyCount(); ++i)
    props_.push_back(props.nthProperty(i));
  // The text is taken once and reused by every text test of every row.
  text_ = Tcl_GetStringFromObj(value_, &length_);
}

bool DvSelectCondition::isTyped() const {
  return kind_ == DvSelector::kEqual || kind_ == DvSelector::kMin ||
         kind_ == DvSelector::kMax;
}

void DvSelectCondition::convert(Tcl_Interp* interp) {
  if (kind_ == DvSelector::kExact) {
    // One exact matcher per property, built for that property's type from the same text.
    for (const c4_Prop& prop : props_)
      exact_.emplace_back(interp, prop.typeCode(), text_, length_);
  }
  if (!isTyped()) return;
  convertible_ = true;
  // The value is stored into a scratch row once for each property. If any property rejects it,
  // convertible_ stays false and testTyped fails every row. key_ ends up holding the bytes stored
  // for the last property, the only one the typed test compares.
  for (const c4_Prop& prop : props_) {
    c4_RowValue row;
    if (DvSetValue(interp, row, prop, value_) != TCL_OK) {
      convertible_ = false;
      return;
    }
    c4_ByteBuf stored;
    row.cell(prop).read(stored);
    key_ = c4_ByteBuf(stored.data(), stored.size(), true);
  }
  // A row with no handler for the column compares as this cleared value of the last property's
  // type.
  c4_ValueTypes::clearedValue(props_.back().typeCode(), keyDefault_);
}

void DvSelectCondition::compilePattern() {
  // With no interpreter, a pattern that does not compile leaves regexp_ null, and testText then
  // rejects every row.
  if (kind_ == DvSelector::kRegexp)
    regexp_ = Tcl_GetRegExpFromObj(nullptr, value_, TCL_REG_ADVANCED);
}

void DvSelectCondition::bind(c4_Sequence* seq) {
  seq_ = seq;
  column_ = nullptr;
  if (!isTyped()) return;
  const int column = seq->findColumn(props_.back().propId());
  // A handler is cached only when the sequence owns the column; otherwise testTyped asks
  // cellHandler for each row, which may also change the index in at.
  if (column >= 0 && seq->handlerOwner(column) == seq)
    column_ = seq->handlerAt(column);
}

bool DvSelectCondition::test(int row, Tcl_Obj* scratch) const {
  return isTyped() ? testTyped(row) : testText(row, scratch);
}

bool DvSelectCondition::testTyped(int row) const {
  if (!convertible_) return false;
  const c4_Prop& prop = props_.back();
  const void* own = keyDefault_.data();
  int size = keyDefault_.size();
  int at = row;
  c4_Handler* column =
      column_ != nullptr ? column_ : seq_->cellHandler(row, prop.propId(), at);
  if (column != nullptr) own = column->getItem(at, size);
  const int order = c4_ValueTypes::compareRaw(prop.typeCode(), own, size,
                                              key_.data(), key_.size());
  if (kind_ == DvSelector::kEqual) return order == 0;
  // kMin passes cells at or above the key, kMax cells at or below it; with key 10, a cell of 10
  // passes both.
  return kind_ == DvSelector::kMin ? order >= 0 : order <= 0;
}

bool DvSelectCondition::testText(int row, Tcl_Obj* scratch) const {
  if (kind_ == DvSelector::kRegexp && regexp_ == nullptr) return false;
  const c4_RowCursor cursor(seq_, row);
  for (size_t i = 0; i < props_.size(); ++i) {
    const c4_Prop& prop = props_[i];
    const c4_CellRef cell(cursor, prop);
    bool passes;
    if (kind_ == DvSelector::kExact && exact_[i].decided()) {
      passes = exact_[i].matches(cell);
    } else if (prop.typeCode() == 'S') {
      const char* text = cell.asText();
      passes = textMatches(text, static_cast<int>(std::strlen(text)));
    } else {
      // Property lists hold only types a column can have, which all read.
      DvGetValue(cursor, prop, scratch);
      int length = 0;
      const char* text = Tcl_GetStringFromObj(scratch, &length);
      passes = textMatches(text, length);
    }
    // A row passes as soon as any one property matches.
    if (passes) return true;
  }
  return false;
}

bool DvSelectCondition::textMatches(const char* text, int length) const {
  switch (kind_) {
    case DvSelector::kExact:
      // Lengths are compared first, so memcmp never reads past either text.
      return length == length_ && std::memcmp(text, text_, length) == 0;
    case DvSelector::kGlob:
      return Tcl_StringMatch(text, text_) != 0;
    case DvSelector::kGlobNoCase:
      return Tcl_StringCaseMatch(text, text_, TCL_MATCH_NOCASE) != 0;
    case DvSelector::kRegexp:
      return Tcl_RegExpExec(nullptr, regexp_, text, text) > 0;
    case DvSelector::kKeyword:
      return DvMatchKeyword(text, length, text_, length_);
    default:
      return false;
  }
}
