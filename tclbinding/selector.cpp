// DvSelector: the selection of rows by criteria; see selector.h.

#include "tclbinding/selector.h"

#include <vector>

#include "core/cell_ref.h"
#include "core/sequence.h"
#include "tclbinding/cell_value.h"
#include "tclbinding/cmd_base.h"
#include "tclbinding/property_type.h"
#include "tclbinding/select_condition.h"
#include "tclbinding/tcl_obj_ref.h"

namespace {

// The option words in the order of their numbers: the numbers of -min
// to -keyword and of -globnc are their condition kinds.
const char* const kOptions[] = {"-min",    "-max",     "-exact",  "-glob",
                                "-regexp", "-keyword", "-first",  "-count",
                                "-sort",   "-rsort",   "-globnc", nullptr};
enum Option { kFirst = 6, kCount = 7, kSort = 8, kReverseSort = 9 };

const char* const kNotEnoughArguments = "not enough arguments";

// Keeps the interpreter's result as it was while values are converted:
// their errors would replace it, and it may be the caller's result list.
class ResultKeeper {
 public:
  explicit ResultKeeper(Tcl_Interp* interp)
      : interp_(interp), state_(Tcl_SaveInterpState(interp, TCL_OK)) {}
  ~ResultKeeper() { Tcl_RestoreInterpState(interp_, state_); }
  ResultKeeper(const ResultKeeper&) = delete;
  ResultKeeper& operator=(const ResultKeeper&) = delete;

 private:
  Tcl_Interp* interp_;
  Tcl_InterpState state_;
};

}  // namespace

DvSelector::DvSelector(Tcl_Interp* interp, const c4_ViewHandle& view)
    : interp_(interp), view_(view), scratch_(nullptr), first_(0), count_(-1) {}

DvSelector::~DvSelector() {
  for (Condition& condition : conditions_) Tcl_DecrRefCount(condition.value);
}

int DvSelector::parseCriteria(DvSelectorHost& cmd, int objc,
                              Tcl_Obj* const objv[]) {
  int i = 0;
  while (cmd.error() == TCL_OK && objc - i >= 2) {
    if (Tcl_GetString(objv[i])[0] != '-') {
      addCondition(kEqual, objv[i], objv[i + 1]);
      i += 2;
      continue;
    }
    const int option = cmd.getIndex(objv[i], kOptions);
    switch (option) {
      case -1:
        break;
      case kFirst:
        first_ = cmd.getInt(objv[i + 1]);
        i += 2;
        break;
      case kCount:
        count_ = cmd.getInt(objv[i + 1]);
        i += 2;
        break;
      case kSort:
      case kReverseSort:
        addSortProperties(objv[i + 1], option == kReverseSort);
        i += 2;
        break;
      default:
        if (objc - i < 3) {
          cmd.fail(kNotEnoughArguments);
          break;
        }
        addCondition(option, objv[i + 1], objv[i + 2]);
        i += 3;
    }
  }
  return cmd.error();
}

void DvSelector::addCondition(int kind, Tcl_Obj* propList, Tcl_Obj* value) {
  c4_ViewHandle props = propsFromList(propList);
  if (props.propertyCount() == 0) return;
  Tcl_IncrRefCount(value);
  conditions_.push_back(Condition{kind, props, value});
}

void DvSelector::addSortProperties(Tcl_Obj* propList, bool descending) {
  const c4_ViewHandle props = propsFromList(propList);
  for (int i = 0; i < props.propertyCount(); ++i) {
    sortProps_.addProperty(props.nthProperty(i));
    if (descending) reverseProps_.addProperty(props.nthProperty(i));
  }
}

// Each property is copied into the list at once: resolving the next word
// may reuse the object that held the one before.
c4_ViewHandle DvSelector::propsFromList(Tcl_Obj* list) const {
  c4_ViewHandle props;
  Tcl_Obj* word = nullptr;
  for (int i = 0;
       Tcl_ListObjIndex(nullptr, list, i, &word) == TCL_OK && word != nullptr;
       ++i)
    props.addProperty(DvPropertyType::asProperty(word, view_));
  return props;
}

// Values that do not convert leave their property out; they are reported
// by the scan (as rows that do not pass), not here.
void DvSelector::fillKeyRow(c4_RowValue& key) const {
  for (const Condition& condition : conditions_) {
    if (condition.kind != kEqual && condition.kind != kExact) continue;
    for (int i = 0; i < condition.props.propertyCount(); ++i) {
      const c4_Prop& prop = condition.props.nthProperty(i);
      if (prop.propId() >= 0) DvSetValue(interp_, key, prop, condition.value);
    }
  }
}

void DvSelector::clampWindow(int n) {
  if (first_ < 0) first_ = 0;
  if (first_ > n) first_ = n;
  if (count_ < 0) count_ = n;
  if (static_cast<long long>(first_) + count_ > n) count_ = n - first_;
}

int DvSelector::doSelect(Tcl_Obj* resultList, c4_ViewHandle* outView) {
  clampWindow(view_.rowCount());
  const c4_IntProp indexProp("index");
  c4_ViewHandle index(indexProp);

  const DvObjRef scratch(Tcl_NewObj());
  scratch_ = scratch.get();
  std::vector<DvSelectCondition> prepared;
  prepared.reserve(conditions_.size());
  for (const Condition& condition : conditions_)
    prepared.emplace_back(condition.kind, condition.props, condition.value);

  c4_RowValue key;
  {
    const ResultKeeper keeper(interp_);
    fillKeyRow(key);
    for (DvSelectCondition& condition : prepared) condition.convert(interp_);
  }
  for (DvSelectCondition& condition : prepared) condition.compilePattern();

  if (key.cursor().sequence->handlerCount() > 0)
    view_.narrowSearch(key, first_, count_);
  // Sized once, to the most rows the scan can match: after narrowing, so
  // that a lookup through a hashed view does not size it to the whole view.
  index.setRowCount(count_);
  const int matched = scan(prepared, index);
  scratch_ = nullptr;
  index.setRowCount(matched);

  const bool sorting = matched > 0 && sortProps_.propertyCount() > 0;
  c4_ViewHandle remapped;
  c4_ViewHandle sorted;
  if (sorting) {
    remapped = view_.remapWith(index);
    sorted = remapped.sortedOnDescending(sortProps_, reverseProps_);
  }
  if (resultList != nullptr &&
      appendRows(resultList, index, matched, sorting ? &remapped : nullptr,
                 sorting ? &sorted : nullptr) != TCL_OK)
    return TCL_ERROR;
  if (outView != nullptr) *outView = sorting ? sorted : index;
  return TCL_OK;
}

// Nothing the scan does changes the view, so its row count and columns
// hold throughout.
int DvSelector::scan(std::vector<DvSelectCondition>& prepared,
                     c4_ViewHandle& index) {
  const c4_Prop& indexProp = index.nthProperty(0);
  for (DvSelectCondition& condition : prepared)
    condition.bind(view_.sequence());
  const int rows = view_.rowCount();
  int matched = 0;
  for (; first_ < rows && matched < count_; ++first_) {
    bool passes = true;
    for (const DvSelectCondition& condition : prepared) {
      passes = condition.test(first_, scratch_);
      if (!passes) break;
    }
    if (passes) index.cell(matched++, indexProp).setInt(first_);
  }
  return matched;
}

int DvSelector::appendRows(Tcl_Obj* resultList, const c4_ViewHandle& index,
                           int matched, const c4_ViewHandle* remapped,
                           const c4_ViewHandle* sorted) {
  const c4_Prop& indexProp = index.nthProperty(0);
  std::vector<Tcl_Obj*> rows;
  rows.reserve(matched);
  for (int j = 0; j < matched; ++j) {
    const int position = sorted == nullptr ? j
                                           : sorted->sequence()->mapRowTo(
                                                 j, remapped->sequence());
    rows.push_back(Tcl_NewIntObj(index.cell(position, indexProp).asInt()));
  }
  int length = 0;
  if (Tcl_ListObjLength(interp_, resultList, &length) != TCL_OK ||
      Tcl_ListObjReplace(interp_, resultList, length, 0, matched,
                         rows.data()) != TCL_OK) {
    for (Tcl_Obj* row : rows) {
      Tcl_IncrRefCount(row);
      Tcl_DecrRefCount(row);
    }
    return TCL_ERROR;
  }
  return TCL_OK;
}
