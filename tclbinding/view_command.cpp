// dv::view: the layout, size and properties of views, and keyed lookup.
//
//   dv::view layout tag.view          the layout as a list
//   dv::view layout tag.view list     defines, changes or (empty list)
//                                     drops the top-level view
//   dv::view delete tag.view          drops the top-level view
//   dv::view size path ?n?            the row count, after setting it to n
//   dv::view properties|info path     name or name:T of each property
//   dv::view locate path ?-force? key ...
//                                     position of the key in a view
//                                     ordered on its leading properties
//   dv::view open path ?name?         a view object on the path's view
//   dv::view new ?name?               a view object on a new empty view
//   dv::view restrict path map numKeys key ?key ...?
//                                     {code first count}: the rows of the
//                                     view hashed through map that can
//                                     hold the key
//
// The view objects themselves are DvView (view_object.h).

#include <cstring>
#include <memory>
#include <string>

#include "core/field_def.h"
#include "core/row_value.h"
#include "persist/storage_root.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/layout_list.h"
#include "tclbinding/path_words.h"
#include "tclbinding/property_list.h"
#include "tclbinding/view_object.h"

namespace {

const char* const kViewOptions[] = {"layout", "delete",   "size", "properties",
                                    "locate", "restrict", "open", "new",
                                    "info",   nullptr};
enum ViewOption {
  kLayout,
  kDelete,
  kSize,
  kProperties,
  kLocate,
  kRestrict,
  kOpen,
  kNew,
  kInfo
};

// The most words each option takes (command word included; 0: no limit)
// and its usage, in option order.
const int kMaxWords[] = {4, 3, 4, 3, 0, 0, 0, 0, 3};
const char* const kForms[] = {"view layout tag.view ?list?",
                              "view delete tag.view",
                              "view size path ?n?",
                              "view properties path",
                              "view locate path ?-force? key ?key ...?",
                              "view restrict",
                              "view open",
                              "view new",
                              "view info path"};

}  // namespace

int DvTcl::ViewCmd() {
  int option = getIndex(objv_[1], kViewOptions);
  if (error() != TCL_OK) return error();
  // restrict, open and new check their own counts.
  bool ownCount = option == kRestrict || option == kOpen || option == kNew;
  if (objc_ < 3 && !ownCount) return usageError();
  if (checkMaxWords(kMaxWords[option], kForms[option]) != TCL_OK)
    return error();
  switch (option) {
    case kLayout:
    case kDelete: {
      int length = 0;
      const char* text = Tcl_GetStringFromObj(objv_[2], &length);
      DvWordReader reader(text, length);
      DvWorkspace::Item* item = workspace()->findItem(reader.next());
      if (item == nullptr) return fail("no storage with this name");
      if (option == kLayout && objc_ == 3)
        return viewLayout(item, reader.next());
      return viewDefine(item, option == kDelete);
    }
    case kSize:
      return viewSize();
    case kProperties:
    case kInfo:
      return viewProperties();
    case kLocate:
      return viewLocate();
    case kRestrict:
      return viewRestrict();
    default:
      return viewObject(option == kOpen);
  }
}

// open takes 3 or 4 words, new 2 or 3; an absent name makes the object
// name itself.
int DvTcl::viewObject(bool open) {
  int nameWord = open ? 3 : 2;
  if (objc_ < nameWord || objc_ > nameWord + 1)
    return fail("wrong number of args");
  DvPath* path = open ? asPath(objv_[2]) : nullptr;
  c4_ViewHandle view = path != nullptr ? path->view() : c4_ViewHandle();
  const char* name = objc_ > nameWord ? Tcl_GetString(objv_[nameWord]) : "";
  c4_Str command = DvView::create(interp(), view, name, path);
  if (command.isEmpty())
    return fail("cannot create a command in this interpreter");
  Tcl_SetObjResult(interp(),
                   Tcl_NewStringObj(command.text(), command.length()));
  return TCL_OK;
}

// The keys fill the hashed view's properties 0, 1, ... of a new row; the
// map is named by a path, as the view is.
int DvTcl::viewRestrict() {
  constexpr int kFirstKey = 5;
  if (objc_ <= kFirstKey) return fail("too few args");
  c4_ViewHandle map = asView(objv_[3]);
  int keys = getInt(objv_[4]);
  if (error() != TCL_OK) return error();
  c4_ViewHandle hashed = asView(objv_[2]).hashed(map, keys);
  if (objc_ - kFirstKey > hashed.propertyCount()) return fail("too many keys");
  c4_RowValue key;
  for (int i = kFirstKey; i < objc_ && error() == TCL_OK; ++i)
    setValue(key, hashed.nthProperty(i - kFirstKey), objv_[i]);
  if (error() != TCL_OK) return error();
  int first = 0;
  int count = hashed.rowCount();
  int code = hashed.narrowSearch(key, first, count);
  Tcl_Obj* result[3] = {Tcl_NewIntObj(code), Tcl_NewIntObj(first),
                        Tcl_NewIntObj(count)};
  Tcl_SetObjResult(interp(), Tcl_NewListObj(3, result));
  return TCL_OK;
}

// The layout comes from the storage's structure, so a name that is no
// top-level view (dropped, never defined, or only named by a path) is
// reported as such and reading creates nothing.
int DvTcl::viewLayout(DvWorkspace::Item* item, const c4_Str& name) {
  std::unique_ptr<c4_FieldDef> root =
      c4_FieldDef::parseRoot(item->storage().description().text());
  for (int i = 0; i < root->childCount(); ++i) {
    const c4_FieldDef* field = root->child(i);
    if (!field->isSubview() ||
        field->fieldName().compareNoCase(name.text()) != 0)
      continue;
    std::string layout = DvLayoutFromDescription(field->childrenText().text());
    Tcl_SetObjResult(
        interp(),
        Tcl_NewStringObj(layout.data(), static_cast<int>(layout.size())));
    return TCL_OK;
  }
  return fail("no view with this name");
}

// layout with a list, and delete: the view word must be all that follows
// the tag, and a name the description can hold (no ":"). A layout is
// checked whole before anything changes (layout_list.h); a change of a
// property's type in a view that holds rows is refused, since its values
// could not be read back after a commit. Deleting a view drops its rows.
int DvTcl::viewDefine(DvWorkspace::Item* item, bool drop) {
  int length = 0;
  const char* text = Tcl_GetStringFromObj(objv_[2], &length);
  DvWordReader reader(text, length);
  reader.next();
  c4_Str name = reader.nextWithoutSeparator();
  if (name.isEmpty() || !reader.atEnd() || name.findChar(':') >= 0)
    return fail("unrecognized view name");
  c4_StorageRoot& storage = item->storage();
  std::string description = name.text();
  DvLayoutBuilder layout(interp());
  if (drop) {
    if (storage.findProperty(name.text()) < 0)
      return fail("no view with this name");
  } else if (!layout.holdName(name.text()) ||
             !layout.appendFields(objv_[3], description)) {
    return fail();
  } else if (!storage.canDefine(description.c_str())) {
    return fail("cannot change the type of a property in a view with rows");
  }
  storage.getAs(description.c_str());
  item->refreshPaths();
  Tcl_SetObjResult(interp(), objv_[2]);
  return TCL_OK;
}

// Shrinking a view removes rows, so the subview paths below it go stale.
// A path that did not resolve has no view to size.
int DvTcl::viewSize() {
  DvPathRef path(asPath(objv_[2]));
  c4_ViewHandle view = path->view();
  if (objc_ > 3) {
    int count = getInt(objv_[3]);
    if (error() != TCL_OK) return error();
    if (count < 0) return fail("view size is negative");
    if (!path->resolved()) return fail("view index is out of range");
    if (count != view.rowCount()) {
      if (path->isStorageRoot()) return fail(kDvFixedRootRow);
      if (!view.setRowCount(count)) return fail(kDvViewTooLarge);
      workspace()->invalidateBelow(*path.get());
    }
  }
  Tcl_SetObjResult(interp(), Tcl_NewIntObj(view.rowCount()));
  return TCL_OK;
}

int DvTcl::viewProperties() {
  Tcl_SetObjResult(interp(), DvPropertyList(asView(objv_[2])));
  return TCL_OK;
}

// The keys fill the view's leading properties in order; there may not be
// more keys than properties. The view is searched by bisection over the
// key's properties, so it must be ordered on them.
int DvTcl::viewLocate() {
  DvPathRef path(asPath(objv_[2]));
  c4_ViewHandle view = path->view();
  int first = 3;
  bool force = objc_ > 3 && std::strcmp(Tcl_GetString(objv_[3]), "-force") == 0;
  if (force) ++first;
  if (first >= objc_) return fail("no key specified");
  if (!path->resolved()) return fail("view index is out of range");
  if (objc_ - first > view.propertyCount()) return fail("too many keys");
  const c4_RowValue& key = locateKey_.prepare(view, objc_ - first);
  for (int i = first; i < objc_ && error() == TCL_OK; ++i)
    setValue(key, view.nthProperty(i - first), objv_[i]);
  if (error() != TCL_OK) return error();
  bool found = false;
  int position = locateKey_.search(view, &found);
  if (!found) {
    if (!force) return fail("key not found");
    if (path->isStorageRoot()) return fail(kDvFixedRootRow);
    if (!view.insertAt(position, key)) return fail(kDvViewTooLarge);
    workspace()->invalidateBelow(*path.get());
  }
  Tcl_SetObjResult(interp(), Tcl_NewIntObj(position));
  return TCL_OK;
}
