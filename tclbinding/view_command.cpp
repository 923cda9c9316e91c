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
//
// The options restrict, open and new hold their places in the option
// table but are not available.

#include <cstring>
#include <memory>
#include <string>

#include "core/field_def.h"
#include "persist/storage_root.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/layout_list.h"
#include "tclbinding/path_words.h"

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

// A property as the properties option lists it: strings without a type.
Tcl_Obj* PropertyWord(const c4_Prop& prop) {
  c4_Str word = prop.propName();
  if (prop.typeCode() != 'S') {
    char suffix[3] = {':', prop.typeCode(), 0};
    word += suffix;
  }
  return Tcl_NewStringObj(word.text(), word.length());
}

}  // namespace

int DvTcl::ViewCmd() {
  int option = getIndex(objv_[1], kViewOptions);
  if (error() != TCL_OK) return error();
  if (objc_ < 3) return usageError();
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
      return fail("dv::view restrict is not implemented");
    case kOpen:
      return fail("dv::view open is not implemented");
    default:
      return fail("dv::view new is not implemented");
  }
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
  c4_ViewHandle view = asView(objv_[2]);
  Tcl_Obj* list = Tcl_NewObj();
  for (int i = 0; i < view.propertyCount(); ++i)
    Tcl_ListObjAppendElement(nullptr, list, PropertyWord(view.nthProperty(i)));
  Tcl_SetObjResult(interp(), list);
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
