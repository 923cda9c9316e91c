// Dorvane fields: a column's name and type.
//
// Each column of a view holds values of one type. Structure descriptions
// name the types by letter: "name:S,age:I,pets[kind:S]" describes a text,
// a 32-bit integer and a subview column whose nested views have one text
// column. A field without a letter is a text (S); M is read as B.
//
//   letter  Type      C++ value            default
//   I       kInt      int32_t              0
//   L       kLong     int64_t              0
//   F       kFloat    float                0
//   D       kDouble   double               0
//   S       kText     text without NULs    ""
//   B       kBytes    any bytes            empty
//   V       kView     a nested view        empty view
//
// A Field names a column in calls that read or write cells. Names compare
// ignoring ASCII letter case: Field("Name", Type::kText) and
// Field("name", Type::kText) reach the same column. Make fields once and
// reuse them: constructing one looks its name up in a process-wide table,
// copying one is cheap.

#ifndef DORVANE_FIELD_H_
#define DORVANE_FIELD_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace dorvane {

enum class Type : char {
  kInt = 'I',
  kLong = 'L',
  kFloat = 'F',
  kDouble = 'D',
  kText = 'S',
  kBytes = 'B',
  kView = 'V',
};

// The type's name in lower case, e.g. "text".
const char* typeName(Type type);

namespace internal {
struct Access;
struct FieldData;
}  // namespace internal

class Field {
 public:
  // A name holding a NUL is cut there.
  Field(std::string_view name, Type type);

  // The name as given to the constructor.
  const std::string& name() const;
  Type type() const;

 private:
  friend struct internal::Access;
  explicit Field(std::shared_ptr<const internal::FieldData> data)
      : data_(std::move(data)) {}

  std::shared_ptr<const internal::FieldData> data_;
};

}  // namespace dorvane

#endif  // DORVANE_FIELD_H_
