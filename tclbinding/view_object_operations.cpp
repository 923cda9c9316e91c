// The view operations of view objects: "$obj view option ?arg ...?" builds
// a view from the object's view (and the views of other objects named in
// the arguments) and returns a new object on it, except restrict, which
// returns a narrowed search range.
//
//   blocked, clone, copy, readonly, unique     the view operation itself
//   dup                                        the same view
//   concat|different|intersect|map|minus|pair|product|union view
//                                              with the other view
//   flatten prop                               the subview's rows inline
//   groupby subview prop ?prop ...?            a row per key, its rows in
//                                              the subview
//   hash map ?numkeys?                         hashed through map
//   indexed map unique prop ?prop ...?         indexed through map
//   join view prop ?prop ...?                  rows with equal keys
//   ordered ?numkeys?                          kept in key order
//   project prop ?prop ...?                    only those properties
//   range start finish ?step?                  rows start .. finish
//   rename oprop nprop                         oprop shown as nprop
//   restrict cursor first count                {code first count}

#include "tclbinding/view_object.h"

namespace {

struct Operation {
  const char* word;
  int minWords;  // the object word, the option and its arguments
  int maxWords;  // 0: no maximum
  const char* usage;
};

enum OperationId {
  kBlocked,
  kClone,
  kConcat,
  kCopy,
  kDifferent,
  kDup,
  kFlatten,
  kGroupBy,
  kHash,
  kIndexed,
  kIntersect,
  kJoin,
  kMap,
  kMinus,
  kOrdered,
  kPair,
  kProduct,
  kProject,
  kRange,
  kReadOnly,
  kRename,
  kRestrict,
  kUnion,
  kUnique,
  kOperationCount
};

const Operation kOperations[kOperationCount] = {
    {"blocked", 2, 2, "blocked"},
    {"clone", 2, 2, "clone"},
    {"concat", 3, 3, "concat view"},
    {"copy", 2, 3, "copy"},
    {"different", 3, 3, "different view"},
    {"dup", 2, 2, "dup"},
    {"flatten", 3, 3, "flatten prop"},
    {"groupby", 4, 0, "groupby subview prop ?prop ...?"},
    {"hash", 3, 4, "hash map ?numkeys?"},
    {"indexed", 5, 0, "indexed map unique prop ?prop ...?"},
    {"intersect", 3, 3, "intersect view"},
    {"join", 4, 0, "join view prop ?prop ...?"},
    {"map", 3, 3, "map view"},
    {"minus", 3, 3, "minus view"},
    {"ordered", 2, 3, "ordered ?numkeys?"},
    {"pair", 3, 3, "pair view"},
    {"product", 3, 3, "product view"},
    {"project", 3, 0, "project prop ?prop ...?"},
    {"range", 4, 0, "range start finish ?step?"},
    {"readonly", 2, 2, "readonly"},
    {"rename", 4, 4, "rename oprop nprop"},
    {"restrict", 2, 0, "restrict...."},
    {"union", 3, 3, "union view"},
    {"unique", 2, 2, "unique"},
};

const char* const kOperationWords[] = {
    "blocked",   "clone",    "concat",  "copy",   "different",
    "dup",       "flatten",  "groupby", "hash",   "indexed",
    "intersect", "join",     "map",     "minus",  "ordered",
    "pair",      "product",  "project", "range",  "readonly",
    "rename",    "restrict", "union",   "unique", nullptr};

// The words of restrict: the object word, the option, cursor, first and
// count.
constexpr int kRestrictWords = 5;

}  // namespace

// The counts of the table leave out the word "view".
int DvView::viewOption() {
  int id = getIndex(objv_[2], kOperationWords);
  if (error() != TCL_OK) return error();
  const Operation& operation = kOperations[id];
  int words = objc_ - 1;
  if (words < operation.minWords ||
      (operation.maxWords > 0 && words > operation.maxWords))
    return usageError("view ", operation.usage);
  return runOperation(id);
}

namespace {

// Whether the operation's first argument names another view.
bool TakesView(int operation) {
  switch (operation) {
    case kConcat:
    case kDifferent:
    case kHash:
    case kIndexed:
    case kIntersect:
    case kJoin:
    case kMap:
    case kMinus:
    case kPair:
    case kProduct:
    case kUnion:
      return true;
    default:
      return false;
  }
}

}  // namespace

int DvView::runOperation(int operation) {
  // The first argument of the operation: another view, a property, a
  // number, ...
  Tcl_Obj* arg = objc_ > 3 ? objv_[3] : nullptr;
  const DvView* other = TakesView(operation) ? objectNamed(arg) : nullptr;
  if (other != nullptr && other->storageClosed())
    return fail("the storage of this view is closed");
  const c4_ViewHandle otherView =
      other != nullptr ? other->view_ : c4_ViewHandle();
  switch (operation) {
    case kBlocked:
      return newObject(view_.blocked());
    case kClone:
      return newObject(view_.clone());
    case kConcat:
      return newObject(view_.concat(otherView), other);
    case kCopy:
      return newObject(view_.copy());
    case kDifferent:
      return newObject(view_.different(otherView), other);
    case kDup:
      return newObject(view_);
    case kFlatten: {
      const c4_Prop* prop = subviewProperty(arg);
      return prop == nullptr ? error() : newObject(view_.joinProp(*prop));
    }
    case kGroupBy: {
      const c4_Prop* found = subviewProperty(arg);
      if (found == nullptr) return error();
      c4_Prop subview = *found;
      return newObject(view_.groupBy(propertyList(4), subview));
    }
    case kHash: {
      int keys = objc_ > 4 ? getInt(objv_[4]) : 1;
      if (error() != TCL_OK) return error();
      return newObject(view_.hashed(otherView, keys), other);
    }
    case kIndexed: {
      bool unique = getInt(objv_[4]) != 0;
      if (error() != TCL_OK) return error();
      return newObject(view_.indexed(otherView, propertyList(5), unique),
                       other);
    }
    case kIntersect:
      return newObject(view_.intersect(otherView), other);
    case kJoin:
      return newObject(view_.join(propertyList(4), otherView), other);
    case kMap:
      return newObject(view_.remapWith(otherView), other);
    case kMinus:
      return newObject(view_.minus(otherView), other);
    case kOrdered: {
      int keys = arg != nullptr ? getInt(arg) : 1;
      if (error() != TCL_OK) return error();
      return newObject(view_.ordered(keys));
    }
    case kPair:
      return newObject(view_.pair(otherView), other);
    case kProduct:
      return newObject(view_.product(otherView), other);
    case kProject:
      return newObject(view_.project(propertyList(3)));
    case kRange:
      return rangeOperation();
    case kReadOnly:
      return newObject(view_.readOnly());
    case kRename: {
      c4_Prop from = asProperty(objv_[3], view_);
      c4_Prop to = asProperty(objv_[4], view_);
      return newObject(view_.rename(from, to));
    }
    case kRestrict:
      return restrictOperation();
    case kUnion:
      return newObject(view_.unionWith(otherView), other);
    default:
      return newObject(view_.unique());
  }
}

// The rows start .. finish (both existing rows) with a stride; a negative
// stride gives them in reverse.
int DvView::rangeOperation() {
  int start = rowArgument(objv_[3], RowCheck::kExisting);
  int finish = rowArgument(objv_[4], RowCheck::kExisting);
  int step = objc_ > 5 ? getInt(objv_[5]) : 1;
  if (error() != TCL_OK) return error();
  if (step == 0) return fail("step must not be zero");
  return newObject(view_.slice(start, finish + 1, step));
}

// The key is the view's own row at cursor: the view narrows the range to
// the rows that can hold that key. The range must not start or reach
// below 0.
int DvView::restrictOperation() {
  if (objc_ - 1 != kRestrictWords)
    return usageError("view ", "restrict cursor first count");
  int row = rowArgument(objv_[3], RowCheck::kExisting);
  int first = getInt(objv_[4]);
  int count = getInt(objv_[5]);
  if (error() != TCL_OK) return error();
  if (first < 0 || count < 0) return fail("view index is negative");
  c4_RowValue key(view_.row(row));
  int code = view_.narrowSearch(key, first, count);
  Tcl_Obj* result[3] = {Tcl_NewIntObj(code), Tcl_NewIntObj(first),
                        Tcl_NewIntObj(count)};
  Tcl_SetObjResult(interp(), Tcl_NewListObj(3, result));
  return TCL_OK;
}
