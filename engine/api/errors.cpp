// Error statuses shared by the API's classes.

#include "api/errors.h"

namespace dorvane {
namespace internal {

Status outOfRange(const std::string& what, int rows) {
  return Status(StatusCode::kOutOfRange, what + " is outside a view of " +
                                             std::to_string(rows) + " rows");
}

Status noColumn(const Field& field) {
  return Status(StatusCode::kNotFound, "no field '" + field.name() + "'");
}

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

}  // namespace internal
}  // namespace dorvane
