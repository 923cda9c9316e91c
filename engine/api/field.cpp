// Field: a column's name and type, held as an engine property.

#include "dorvane/field.h"

#include <string>

#include "api/access.h"

namespace dorvane {

namespace internal {

// The given name is cut at its first NUL, so "ab\0c" names a field "ab". The property is built
// from the cut name, with the Type's value as its type code.
FieldData::FieldData(std::string given, Type type)
    : name(given.substr(0, given.find('\0'))),
      prop(static_cast<char>(type), name.c_str()) {}

// The name is copied from the property's own name using its stored length.
FieldData::FieldData(const c4_Prop& property) : prop(property) {
  const c4_Str text = prop.propName();
  name.assign(text.text(), static_cast<size_t>(text.length()));
}

// Turns a property the engine already holds, such as a column's, into a Field that owns its data
// through a shared pointer.
Field Access::fieldOf(const c4_Prop& prop) {
  return Field(std::make_shared<const FieldData>(prop));
}

}  // namespace internal

// Returns "unknown" for any value outside the listed types, such as a type code cast from a
// column.
const char* typeName(Type type) {
  switch (type) {
    case Type::kInt:
      return "int";
    case Type::kLong:
      return "long";
    case Type::kFloat:
      return "float";
    case Type::kDouble:
      return "double";
    case Type::kText:
      return "text";
    case Type::kBytes:
      return "bytes";
    case Type::kView:
      return "view";
  }
  return "unknown";
}

Field::Field(std::string_view name, Type type)
    : data_(std::make_shared<const internal::FieldData>(std::string(name),
                                                        type)) {}

const std::string& Field::name() const { return data_->name; }

// The type is not stored apart from the property: it is read back from the property's type code
// each time.
Type Field::type() const { return static_cast<Type>(data_->prop.typeCode()); }

}  // namespace dorvane
