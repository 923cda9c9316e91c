// The criteria of a selection, prepared for a scan; see select_condition.h.

#include "tclbinding/select_condition.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

namespace {

// Whether text is the decimal form Tcl gives a 64-bit integer (no sign but
// "-", no leading zeros, no blanks), and if so its value.
bool CanonicalInteger(const char* text, int length, int64_t* value) {
  if (length <= 0 || length > 20) return false;
  errno = 0;
  char* end = nullptr;
  long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end != text + length) return false;
  char canonical[24];
  int written = std::snprintf(canonical, sizeof canonical, "%lld", parsed);
  if (written != length || std::memcmp(canonical, text, length) != 0)
    return false;
  *value = parsed;
  return true;
}

bool IsIntegerType(char type) { return type == 'I' || type == 'L'; }

}  // namespace

DvSelectCondition::DvSelectCondition(int kind, const c4_ViewHandle& props,
                                     Tcl_Obj* value)
    : kind_(kind),
      value_(value),
      text_(nullptr),
      length_(0),
      convertible_(false),
      isInteger_(false),
      integer_(0),
      regexp_(nullptr) {
  for (int i = 0; i < props.propertyCount(); ++i)
    props_.push_back(props.nthProperty(i));
  text_ = Tcl_GetStringFromObj(value_, &length_);
}

bool DvSelectCondition::isTyped() const {
  return kind_ == DvSelector::kEqual || kind_ == DvSelector::kMin ||
         kind_ == DvSelector::kMax;
}

void DvSelectCondition::convert(Tcl_Interp* interp) {
  if (kind_ == DvSelector::kExact)
    isInteger_ = CanonicalInteger(text_, length_, &integer_);
  if (!isTyped()) return;
  convertible_ = true;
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
  c4_ValueTypes::clearedValue(props_.back().typeCode(), keyDefault_);
}

void DvSelectCondition::compilePattern() {
  if (kind_ == DvSelector::kRegexp)
    regexp_ = Tcl_GetRegExpFromObj(nullptr, value_, TCL_REG_ADVANCED);
}

bool DvSelectCondition::test(c4_Sequence* seq, int row, Tcl_Obj* scratch) {
  return isTyped() ? testTyped(seq, row) : testText(seq, row, scratch);
}

bool DvSelectCondition::testTyped(c4_Sequence* seq, int row) const {
  if (!convertible_) return false;
  const c4_Prop& prop = props_.back();
  const void* own = keyDefault_.data();
  int size = keyDefault_.size();
  int at = 0;
  c4_Handler* column = seq->cellHandler(row, prop.propId(), at);
  if (column != nullptr) own = column->getItem(at, size);
  const int order = c4_ValueTypes::compareRaw(prop.typeCode(), own, size,
                                              key_.data(), key_.size());
  if (kind_ == DvSelector::kEqual) return order == 0;
  return kind_ == DvSelector::kMin ? order >= 0 : order <= 0;
}

bool DvSelectCondition::testText(c4_Sequence* seq, int row,
                                 Tcl_Obj* scratch) const {
  if (kind_ == DvSelector::kRegexp && regexp_ == nullptr) return false;
  const c4_RowCursor cursor(seq, row);
  for (const c4_Prop& prop : props_) {
    bool passes;
    if (prop.typeCode() == 'S') {
      const char* text = c4_CellRef(cursor, prop).asText();
      passes = textMatches(text, static_cast<int>(std::strlen(text)));
    } else if (kind_ == DvSelector::kExact && IsIntegerType(prop.typeCode())) {
      passes = exactInteger(seq, row, prop);
    } else {
      // Property lists hold only types a column can have, which all read.
      DvGetValue(cursor, prop, scratch);
      int length = 0;
      const char* text = Tcl_GetStringFromObj(scratch, &length);
      passes = textMatches(text, length);
    }
    if (passes) return true;
  }
  return false;
}

bool DvSelectCondition::textMatches(const char* text, int length) const {
  switch (kind_) {
    case DvSelector::kExact:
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

bool DvSelectCondition::exactInteger(c4_Sequence* seq, int row,
                                     const c4_Prop& prop) const {
  if (!isInteger_) return false;
  const c4_CellRef cell(c4_RowCursor(seq, row), prop);
  const int64_t stored = prop.typeCode() == 'I' ? cell.asInt() : cell.asLong();
  return stored == integer_;
}
