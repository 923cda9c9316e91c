// The bridge between the public API (include/dorvane/) and the engine:
// what the public classes hold, and how the implementation reaches it.
// Only files of engine/api include this.

#ifndef DORVANE_API_ACCESS_H_
#define DORVANE_API_ACCESS_H_

#include <string>

#include "api/view_ties.h"
#include "core/prop.h"
#include "core/view_handle.h"
#include "dorvane/field.h"
#include "dorvane/storage.h"
#include "dorvane/view.h"
#include "persist/storage_root.h"

namespace dorvane {
namespace internal {

// What a Field holds: the engine property and the name as given.
struct FieldData {
  FieldData(std::string given, Type type);
  explicit FieldData(const c4_Prop& property);

  std::string name;
  c4_Prop prop;
};

// What all copies of a Storage share.
struct StorageData {
  c4_StorageRoot root;
};

struct Access {
  static const c4_Prop& prop(const Field& field) { return field.data_->prop; }
  static Field fieldOf(const c4_Prop& prop);

  static c4_Sequence* rows(const Row& row) { return row.rows_; }
  static c4_Sequence* rows(const View& view) { return view.rows_; }
  static c4_ViewHandle handle(const View& view) {
    return c4_ViewHandle(view.rows_);
  }
  static ViewTies* ties(const View& view) { return ViewTies::of(view.ties_); }
  static ViewTies* ties(const Row& row) { return ViewTies::of(row.ties_); }
  // A view of a table's rows (a storage's view, or a nested view), tied to
  // what outer (the ties of the view it was read from, or null) needs.
  static View view(const c4_ViewHandle& handle,
                   const ViewTies* outer = nullptr) {
    return View(handle.sequence(), ViewTies::ofRows(handle.sequence(), outer));
  }
  // A computed view with the given ties.
  static View computed(const c4_ViewHandle& handle, ViewTies* ties) {
    return View(handle.sequence(), ties);
  }

  static c4_StorageRoot& root(const Storage& storage) {
    return storage.data_->root;
  }
  static Storage storage(const c4_StorageRoot& root);
};

}  // namespace internal
}  // namespace dorvane

#endif  // DORVANE_API_ACCESS_H_
