// Checks of the fields an operation names, and the engine's property
// lists (see field_lists.h).

#include "api/field_lists.h"

#include "api/access.h"
#include "api/errors.h"
#include "core/handler.h"
#include "core/sequence.h"

namespace dorvane {
namespace internal {

namespace {

char typeCodeAt(c4_Sequence& rows, int column) {
  return rows.handlerAt(column)->property().typeCode();
}

}  // namespace

// The column is looked up by property id, and then its stored type code is compared with the
// field's. A missing column gives kNotFound before any type is compared.
Status checkColumn(c4_Sequence& rows, const Field& field) {
  const int column = rows.findColumn(Access::prop(field).propId());
  if (column < 0) return noColumn(field);
  const char code = typeCodeAt(rows, column);
  if (code != static_cast<char>(field.type())) return typeMismatch(field, code);
  return Status();
}

Status checkColumns(c4_Sequence& rows, const std::vector<Field>& fields) {
  for (const Field& field : fields) {
    Status status = checkColumn(rows, field);
    if (!status.ok()) return status;
  }
  return Status();
}

// Each column of from is turned back into a Field through fieldOf, so a column of from that rows
// lacks gives kNotFound. The first failure is returned, and an empty from is ok.
Status checkColumnsOf(c4_Sequence& rows, c4_Sequence& from) {
  for (int c = 0; c < from.handlerCount(); ++c) {
    Status status =
        checkColumn(rows, Access::fieldOf(from.handlerAt(c)->property()));
    if (!status.ok()) return status;
  }
  return Status();
}

// Unlike checkColumnsOf, a column that rows lacks is skipped, and only columns found in both are
// compared for type.
Status checkSharedColumns(c4_Sequence& rows, c4_Sequence& other) {
  for (int c = 0; c < other.handlerCount(); ++c) {
    const c4_Prop& prop = other.handlerAt(c)->property();
    if (rows.findColumn(prop.propId()) < 0) continue;
    Status status = checkColumn(rows, Access::fieldOf(prop));
    if (!status.ok()) return status;
  }
  return Status();
}

// Fields are compared by property id, not by name string.
Status checkNotAKey(const Field& result, const std::vector<Field>& keys) {
  for (const Field& key : keys) {
    if (Access::prop(key).propId() == Access::prop(result).propId())
      return Status(StatusCode::kInvalidArgument,
                    "field '" + result.name() + "' is also a key");
  }
  return Status();
}

// Each field's property becomes a column of an empty view, in the order the fields are given.
c4_ViewHandle propertyList(const std::vector<Field>& fields) {
  c4_ViewHandle list;
  for (const Field& field : fields) list.addProperty(Access::prop(field));
  return list;
}

}  // namespace internal
}  // namespace dorvane
