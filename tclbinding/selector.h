// DvSelector: the selection behind dv::select and the select option of view
// objects: the rows of a view that pass every criterion, within a window
// of rows, optionally sorted.
//
// A caller makes a selector on a view, gives it criteria (parseCriteria
// reads them from command words; addCondition adds one directly) and runs
// doSelect once. Criteria, by the words that make them:
//
//   prop value         typed equality (texts ignoring ASCII case)
//   -min prop value    typed: the row's value is not below value
//   -max prop value    typed: the row's value is not above value
//   -exact prop value  text: the cell's text equals value byte for byte
//   -glob prop pat     text: string match
//   -globnc prop pat   text: string match ignoring case
//   -regexp prop re    text: regular expression (one that does not compile
//                      matches nothing)
//   -keyword prop kw   text: a word of the text begins with kw, ignoring
//                      case (keyword_match.h)
//   -first n           first row to look at (default 0)
//   -count n           most matches wanted (default: all)
//   -sort props        sort the result on props, ascending
//   -rsort props       the same, these properties descending
//
// prop may be a list of properties: a text criterion passes when any of
// them passes, a typed one is decided by the last of them
// (select_condition.h). A property word may carry its type ("age:I"); a
// type letter no column can have is taken as a column would take it (an
// integer). A value that does not convert to its property's type makes no
// row pass that criterion; it is not an error.
//
// Equality criteria (plain and -exact) also form a key row, which views
// organised for lookups (hashed, ordered, indexed) use to narrow the scan
// to the rows holding that key before any row is tested; a plain view is
// scanned from the first row. The scan stops once count rows matched.
// The narrowing follows the view's own lookup rules, so on such a view a
// selection can find less than a scan of its rows would: a hashed view
// finds a key only when the key row begins with its key properties in its
// order (equality criteria on other properties written first find no
// row), and only in the letter case stored, as it hashes texts by their
// bytes.

#ifndef RIZERIZU_TCLBINDING_SELECTOR_H
#define RIZERIZU_TCLBINDING_SELECTOR_H

#include <tcl.h>

#include <vector>

#include "core/row_value.h"
#include "core/view_handle.h"

class DvCmdBase;
class DvSelectCondition;

// What parseCriteria needs from the command that calls it: its recorded
// error and Tcl's conversions and option lookup (cmd_base.h).
using DvSelectorHost = DvCmdBase;

class DvSelector {
 public:
  // Condition kinds: the numbers of the criterion table.
  enum Kind {
    kEqual = -1,
    kMin = 0,
    kMax = 1,
    kExact = 2,
    kGlob = 3,
    kRegexp = 4,
    kKeyword = 5,
    kGlobNoCase = 10
  };

  // No criteria, no sorting, first 0, count -1 (all).
  DvSelector(Tcl_Interp* interp, const c4_ViewHandle& view);
  ~DvSelector();
  DvSelector(const DvSelector&) = delete;
  DvSelector& operator=(const DvSelector&) = delete;

  // Consumes criterion words (everything after the path, or after
  // "select") from left to right while at least two remain; a single word
  // left at the end is not used. Errors go through cmd's fail: "not enough
  // arguments" for an option that lacks its property list or value, Tcl's
  // message for an unknown option word (any word beginning with "-") or a
  // bad integer. Returns cmd's recorded code.
  int parseCriteria(DvSelectorHost& cmd, int objc, Tcl_Obj* const objv[]);
  // Adds a criterion of the kind on the properties propList names (a Tcl
  // list of property words). A list that names no property adds nothing.
  // value is kept with a reference of its own.
  void addCondition(int kind, Tcl_Obj* propList, Tcl_Obj* value);
  // Appends the properties propList names to the sort properties, and
  // with descending to the descending ones too.
  void addSortProperties(Tcl_Obj* propList, bool descending);

  // Runs the selection (once per selector). resultList (may be null) gets
  // the matching row numbers appended: ascending, or in sort order when
  // sorting applies. outView (may be null) gets the index view (one
  // integer property "index" holding those row numbers in ascending
  // order) or, when sorting applies, the view's matching rows sorted.
  // Sorting applies when sort properties were given and a row matched.
  // Returns TCL_OK, or TCL_ERROR with Tcl's message as interp's result
  // when resultList is no list.
  int doSelect(Tcl_Obj* resultList, c4_ViewHandle* outView);

 private:
  struct Condition {
    int kind;
    c4_ViewHandle props;  // a property list: at least one property
    Tcl_Obj* value;       // one reference held
  };

  // A new view whose properties are those the words of the Tcl list name,
  // in order; Tcl_ListObjIndex ends the list where it fails.
  c4_ViewHandle propsFromList(Tcl_Obj* list) const;
  // Sets the values of the equality criteria on key (an empty row), in
  // the order of the criteria and their properties, for narrowing.
  void fillKeyRow(c4_RowValue& key) const;
  // Clamps first_ and count_ to a view of n rows.
  void clampWindow(int n);
  // Scans from first_ for up to count_ matches, recording them in index;
  // returns the number of matches.
  int scan(std::vector<DvSelectCondition>& prepared, c4_ViewHandle& index);
  // Appends the row numbers held in index to resultList, in the order of
  // sorted when it is given (a view of remapped's rows).
  int appendRows(Tcl_Obj* resultList, const c4_ViewHandle& index, int matched,
                 const c4_ViewHandle* remapped, const c4_ViewHandle* sorted);

  std::vector<Condition> conditions_;
  Tcl_Interp* interp_;
  c4_ViewHandle view_;
  Tcl_Obj* scratch_;  // a cell's value as text; held while doSelect runs
  c4_ViewHandle sortProps_;
  c4_ViewHandle reverseProps_;
  int first_;
  int count_;
};

#endif
