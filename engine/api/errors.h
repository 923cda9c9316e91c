// The statuses the API reports for rows, positions and cell types, worded
// the same way wherever they arise.

#ifndef DORVANE_API_ERRORS_H_
#define DORVANE_API_ERRORS_H_

#include <string>

#include "dorvane/field.h"
#include "dorvane/status.h"

class c4_Sequence;

namespace dorvane {
namespace internal {

// what (e.g. "row 7") lies outside a view of `rows` rows.
Status outOfRange(const std::string& what, int rows);
// The view has no column for the field.
Status noColumn(const Field& field);
// The field's column holds values of typeCode's type.
Status typeMismatch(const Field& field, char typeCode);
// The view cannot take new columns (a computed view).
Status cannotAddColumn(const Field& field);
// A change of rows or cells the engine refused: in a table, a value or a
// growth beyond a column's limits (kTooLarge, tooLarge saying what); in a
// computed view, a change it does not pass on to the view it reads
// (kReadOnly).
Status refusal(c4_Sequence& rows, const std::string& tooLarge);

}  // namespace internal
}  // namespace dorvane

#endif  // DORVANE_API_ERRORS_H_
