// Fields named by the operations that compute views: the checks made
// before the engine sees them, and the engine's form of a field list (a
// view without rows whose columns are the fields' properties).

#ifndef DORVANE_API_FIELD_LISTS_H_
#define DORVANE_API_FIELD_LISTS_H_

#include <vector>

#include "core/view_handle.h"
#include "dorvane/field.h"
#include "dorvane/status.h"

class c4_Sequence;

namespace dorvane {
namespace internal {

// ok when rows has a column for field holding field's type; else
// kNotFound or kTypeMismatch.
Status checkColumn(c4_Sequence& rows, const Field& field);
// checkColumn for each field, the first failure.
Status checkColumns(c4_Sequence& rows, const std::vector<Field>& fields);
// ok when every column of from is a column of rows holding the same type
// (the columns of a key or criteria row).
Status checkColumnsOf(c4_Sequence& rows, c4_Sequence& from);
// ok when the columns both have hold the same types (kTypeMismatch).
Status checkSharedColumns(c4_Sequence& rows, c4_Sequence& other);
// kInvalidArgument when result (the field an operation adds to its
// result) is one of keys.
Status checkNotAKey(const Field& result, const std::vector<Field>& keys);

// The fields' properties as the engine takes a list of them.
c4_ViewHandle propertyList(const std::vector<Field>& fields);

}  // namespace internal
}  // namespace dorvane

#endif  // DORVANE_API_FIELD_LISTS_H_
