// Error statuses shared by the API's classes.

#include "api/errors.h"

#include "core/handler_seq.h"

namespace dorvane {
namespace internal {

Status outOfRange(const std::string& what, int rows) {
  return Status(StatusCode::kOutOfRange, what + " is outside a view of " +
                                             std::to_string(rows) + " rows");
}

Status noColumn(const Field& field) {
  return Status(StatusCode::kNotFound, "no field '" + field.name() + "'");
}

// The column's type code is cast back to a Type only to name it. For example, bytes asked of a
// text column "s" reads "field 's' holds text, not bytes".
Status typeMismatch(const Field& field, char typeCode) {
  return Status(StatusCode::kTypeMismatch,
                "field '" + field.name() + "' holds " +
                    typeName(static_cast<Type>(typeCode)) + ", not " +
                    typeName(field.type()));
}

Status cannotAddColumn(const Field& field) {
  return Status(StatusCode::kReadOnly,
                "the view cannot take the new field '" + field.name() + "'");
}

// Only a c4_HandlerSeq that stores its own rows is taken as a table whose column limit refused the
// change, giving kTooLarge with the caller's wording. Any other sequence, or a HandlerSeq that
// does not store rows, gives kReadOnly, and tooLarge goes unused.
Status refusal(c4_Sequence& rows, const std::string& tooLarge) {
  const c4_HandlerSeq* table = dynamic_cast<c4_HandlerSeq*>(&rows);
  if (table != nullptr && table->storesRows())
    return Status(StatusCode::kTooLarge, tooLarge);
  return Status(StatusCode::kReadOnly,
                "the computed view does not pass this change on");
}

}  // namespace internal
}  // namespace dorvane
