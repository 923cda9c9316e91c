// The View operations that compute views from views: each checks the
// fields and views it is given, asks the engine for the computed view and
// ties the result to everything it reads (view_ties.h), with the changes
// it takes.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "api/access.h"
#include "api/field_lists.h"
#include "api/view_ties.h"
#include "core/row_cursor.h"
#include "core/sequence.h"
#include "dorvane/view.h"

namespace dorvane {

using internal::Access;
using internal::Changes;
using internal::ViewTies;

namespace {

c4_ViewHandle handleOf(const View& view) { return Access::handle(view); }

// The engine's operations take keys and bounds as a cursor to the row inside the sequence that
// holds it.
c4_RowCursor cursorOf(const Row& row) {
  return c4_RowCursor(Access::rows(row), row.index());
}

// A result reading source (and other, when given), taking at most
// changes; it holds what they hold.
View computed(const c4_ViewHandle& result, Changes changes, const View& source,
              const View* other = nullptr) {
  // With no other view, the second entry is null, so the result is tied to the source alone.
  const ViewTies* otherTies = other ? Access::ties(*other) : nullptr;
  return Access::computed(
      result, ViewTies::computed({Access::ties(source), otherTies}, changes));
}

// A snapshot result (groupings, set operations, joins) refuses changes.
View snapshot(const c4_ViewHandle& result, const View& source,
              const View* other = nullptr) {
  // Snapshots are computed views with Changes::kNone, tied to both inputs when other is given.
  return computed(result, Changes::kNone, source, other);
}

Status invalid(const std::string& message) {
  return Status(StatusCode::kInvalidArgument, message);
}

// A bound or criteria row: it exists, and its fields are columns of rows.
Status checkBoundRow(c4_Sequence& rows, const Row& bound) {
  // A missing row is reported as kOutOfRange with its index, before its fields are compared with
  // the columns.
  if (!bound.exists())
    return Status(StatusCode::kOutOfRange,
                  "the row " + std::to_string(bound.index()) +
                      " given as criteria does not exist");
  return internal::checkColumnsOf(rows, *Access::rows(bound));
}

// A field an operation adds to its result: of one of the types allowed,
// and no key.
Status checkResultField(const Field& field, std::initializer_list<Type> allowed,
                        const std::vector<Field>& keys) {
  // names gathers the allowed type names joined by " or " while the loop looks for a match. A
  // match returns the key check at once, so only a failed search reaches the error below, and by
  // then names lists every allowed type.
  std::string names;
  for (Type type : allowed) {
    if (field.type() == type) return internal::checkNotAKey(field, keys);
    names += std::string(names.empty() ? "" : " or ") + typeName(type);
  }
  return invalid("field '" + field.name() + "' must be of type " + names +
                 ", not " + typeName(field.type()));
}

}  // namespace

// --- Sorting, filtering, projecting ---

View View::sorted() const {
  // Sorted results take no changes, so writes through them are refused with kReadOnly.
  return computed(handleOf(*this).sorted(), Changes::kNone, *this);
}

Result<View> View::sortedOn(const std::vector<Field>& keys,
                            const std::vector<Field>& descending) const {
  // Both lists must name columns of this view with matching types. The first failing check is the
  // one returned.
  Status status = internal::checkColumns(*rows_, keys);
  if (status.ok()) status = internal::checkColumns(*rows_, descending);
  if (!status.ok()) return status;
  const c4_ViewHandle source = handleOf(*this);
  const c4_ViewHandle keyList = internal::propertyList(keys);
  // Descending fields need not be keys: the engine gets them as a second list. With none, the
  // plain sortedOn is used.
  const c4_ViewHandle result =
      descending.empty() ? source.sortedOn(keyList)
                         : source.sortedOnDescending(
                               keyList, internal::propertyList(descending));
  return computed(result, Changes::kNone, *this);
}

Result<View> View::filterMatch(const Row& criteria) const {
  Status status = checkBoundRow(*rows_, criteria);
  if (!status.ok()) return status;
  // Filtered views refuse changes, like sorted ones.
  return computed(handleOf(*this).filterMatch(cursorOf(criteria)),
                  Changes::kNone, *this);
}

Result<View> View::filterRange(const Row& low, const Row& high) const {
  Status status = checkBoundRow(*rows_, low);
  // Both bounds are checked in turn, and the first failure is returned.
  if (status.ok()) status = checkBoundRow(*rows_, high);
  if (!status.ok()) return status;
  return computed(handleOf(*this).filterRange(cursorOf(low), cursorOf(high)),
                  Changes::kNone, *this);
}

Result<View> View::project(const std::vector<Field>& fields) const {
  Status status = internal::checkColumns(*rows_, fields);
  if (!status.ok()) return status;
  // Projections take every change, so cell writes and row removals through them reach the source.
  return computed(handleOf(*this).project(internal::propertyList(fields)),
                  Changes::kAll, *this);
}

Result<View> View::projectExcept(const std::vector<Field>& fields) const {
  Status status = internal::checkColumns(*rows_, fields);
  if (!status.ok()) return status;
  // The excluded fields must still be columns of this view with matching types.
  return computed(handleOf(*this).projectExcept(internal::propertyList(fields)),
                  Changes::kAll, *this);
}

// --- Views over rows of other views ---

Result<View> View::slice(int first, int limit, int step) const {
  // The first row must be 0 or later, and step 0 is refused.
  if (first < 0) return invalid("a slice from row " + std::to_string(first));
  if (step == 0) return invalid("a slice with step 0");
  // Any negative limit becomes -1. Only a step of 1 takes row changes; any other step passes on
  // cell writes alone. For example, slice(1, -1, 2) over 5 rows shows rows 1 and 3 and refuses
  // removals.
  return computed(handleOf(*this).slice(first, limit < 0 ? -1 : limit, step),
                  step == 1 ? Changes::kAll : Changes::kCellsOnly, *this);
}

View View::product(const View& other) const {
  // The product holds references to both views through its ties but refuses changes.
  return computed(handleOf(*this).product(handleOf(other)), Changes::kNone,
                  *this, &other);
}

Result<View> View::remapWith(const View& map) const {
  // A map with no fields is treated as text here, so it fails the check below.
  const Type first = map.fieldCount() > 0 ? map.field(0).type() : Type::kText;
  if (first != Type::kInt && first != Type::kLong)
    return invalid("the map's first field must be of type int or long");
  // A remapped view passes on cell writes only and is tied to both this view and the map.
  return computed(handleOf(*this).remapWith(handleOf(map)), Changes::kCellsOnly,
                  *this, &map);
}

View View::pair(const View& other) const {
  // pair takes every change and is tied to both views.
  return computed(handleOf(*this).pair(handleOf(other)), Changes::kAll, *this,
                  &other);
}

Result<View> View::concat(const View& other) const {
  // Columns present in both views must agree in type before the rows are chained.
  Status status = internal::checkSharedColumns(*rows_, *other.rows_);
  if (!status.ok()) return status;
  return computed(handleOf(*this).concat(handleOf(other)), Changes::kCellsOnly,
                  *this, &other);
}

Result<View> View::rename(const Field& from, const Field& to) const {
  Status status = internal::checkColumn(*rows_, from);
  if (!status.ok()) return status;
  // The new field must keep the type of the one it renames.
  if (to.type() != from.type())
    return Status(StatusCode::kTypeMismatch,
                  "field '" + to.name() + "' is " + typeName(to.type()) +
                      ", field '" + from.name() + "' " + typeName(from.type()));
  const int toId = Access::prop(to).propId();
  // A target with the same id as from is allowed as it is. A target with another id must not
  // already be a column of this view.
  if (toId != Access::prop(from).propId() && rows_->findColumn(toId) >= 0)
    return invalid("the view already has a field '" + to.name() + "'");
  return computed(handleOf(*this).rename(Access::prop(from), Access::prop(to)),
                  Changes::kCellsOnly, *this);
}

// --- Grouping and set operations ---

Result<View> View::groupBy(const std::vector<Field>& keys,
                           const Field& subview) const {
  Status status = internal::checkColumns(*rows_, keys);
  // The field that holds each group's rows must be of type view and must not be one of the keys.
  if (status.ok()) status = checkResultField(subview, {Type::kView}, keys);
  if (!status.ok()) return status;
  // Groupings are snapshots: they refuse changes but stay tied to the source.
  return snapshot(handleOf(*this).groupBy(internal::propertyList(keys),
                                          Access::prop(subview)),
                  *this);
}

Result<View> View::countBy(const std::vector<Field>& keys,
                           const Field& count) const {
  Status status = internal::checkColumns(*rows_, keys);
  if (status.ok())
    status = checkResultField(count, {Type::kInt, Type::kLong}, keys);
  if (!status.ok()) return status;
  return snapshot(handleOf(*this).countBy(internal::propertyList(keys),
                                          Access::prop(count)),
                  *this);
}

View View::unique() const { return snapshot(handleOf(*this).unique(), *this); }

namespace {

// A set operation of source with other, checked first.
Result<View> setOperation(
    const View& source, const View& other,
    c4_ViewHandle (c4_ViewHandle::*operation)(const c4_ViewHandle&) const) {
  // operation is a pointer to one of c4_ViewHandle's set operations. It is called on source's
  // handle with other's handle, after their shared columns are checked for matching types.
  Status status =
      internal::checkSharedColumns(*Access::rows(source), *Access::rows(other));
  if (!status.ok()) return status;
  return snapshot((handleOf(source).*operation)(handleOf(other)), source,
                  &other);
}

}  // namespace

Result<View> View::unionWith(const View& other) const {
  return setOperation(*this, other, &c4_ViewHandle::unionWith);
}

Result<View> View::intersect(const View& other) const {
  return setOperation(*this, other, &c4_ViewHandle::intersect);
}

Result<View> View::different(const View& other) const {
  return setOperation(*this, other, &c4_ViewHandle::different);
}

Result<View> View::minus(const View& other) const {
  return setOperation(*this, other, &c4_ViewHandle::minus);
}

// --- Joins ---

Result<View> View::joinProp(const Field& subview, bool outer) const {
  // The type is checked before the column, so a field that is not a view fails with
  // kInvalidArgument even when the view lacks it.
  if (subview.type() != Type::kView)
    return invalid("field '" + subview.name() + "' is not a view field");
  Status status = internal::checkColumn(*rows_, subview);
  if (!status.ok()) return status;
  return snapshot(handleOf(*this).joinProp(Access::prop(subview), outer),
                  *this);
}

Result<View> View::join(const std::vector<Field>& keys, const View& other,
                        bool outer) const {
  Status status = internal::checkColumns(*rows_, keys);
  // The keys must be columns of both views. The first failure, in this view or then in other, is
  // returned.
  if (status.ok()) status = internal::checkColumns(*other.rows_, keys);
  if (!status.ok()) return status;
  // Joins are snapshots tied to both views.
  return snapshot(handleOf(*this).join(internal::propertyList(keys),
                                       handleOf(other), outer),
                  *this, &other);
}

// --- Organised views ---

namespace {

Status checkKeyCount(const View& view, int numKeys) {
  // The key count must lie between 1 and the field count. For example, 3 fields allow 1 to 3 keys,
  // and 0 keys is refused.
  if (numKeys >= 1 && numKeys <= view.fieldCount()) return Status();
  return invalid(std::to_string(numKeys) + " keys for a view of " +
                 std::to_string(view.fieldCount()) + " fields");
}

// map has no columns, or an int column named name.
Status checkMapColumn(const View& map, const char* name) {
  const std::optional<Field> field = map.findField(name);
  // An empty map passes. Otherwise name must be a field of type int.
  if (map.fieldCount() == 0 || (field && field->type() == Type::kInt))
    return Status();
  return invalid(std::string("the map needs an int field '") + name + "'");
}

}  // namespace

Result<View> View::hashed(const View& map, int numKeys) const {
  Status status = checkKeyCount(*this, numKeys);
  // A hashed view's map needs int fields "_H" and "_R", unless the map has no fields yet.
  if (status.ok()) status = checkMapColumn(map, "_H");
  if (status.ok()) status = checkMapColumn(map, "_R");
  if (!status.ok()) return status;
  return computed(handleOf(*this).hashed(handleOf(map), numKeys), Changes::kAll,
                  *this, &map);
}

Result<View> View::blocked() const {
  const std::optional<Field> blocks = findField("_B");
  // A blocked view needs a field "_B" of type view in this view itself.
  if (!blocks || blocks->type() != Type::kView)
    return invalid("a blocked view needs a view field '_B'");
  return computed(handleOf(*this).blocked(), Changes::kAll, *this);
}

Result<View> View::ordered(int numKeys) const {
  Status status = checkKeyCount(*this, numKeys);
  if (!status.ok()) return status;
  return computed(handleOf(*this).ordered(numKeys), Changes::kAll, *this);
}

Result<View> View::indexed(const View& map, const std::vector<Field>& keys,
                           bool unique) const {
  // The empty-key case is refused here first, before the keys are checked as columns.
  if (keys.empty()) return invalid("an index needs at least one key");
  Status status = internal::checkColumns(*rows_, keys);
  if (!status.ok()) return status;
  // Like the hashed map, an empty map passes. Otherwise only its first field's type is checked.
  if (map.fieldCount() > 0 && map.field(0).type() != Type::kInt)
    return invalid("the map's first field must be of type int");
  return computed(handleOf(*this).indexed(handleOf(map),
                                          internal::propertyList(keys), unique),
                  Changes::kAll, *this, &map);
}

// --- Read-only views and copies ---

View View::readOnly() const {
  // Unlike slices or projections, this result refuses every change whatever this view takes.
  return computed(handleOf(*this).readOnly(), Changes::kNone, *this);
}

// The copy gets no ties from this view. The tests show that it and its source then change
// independently and that the copy takes every change.
View View::copy() const { return Access::view(handleOf(*this).copy()); }

}  // namespace dorvane
