// Test support for the table of view operations
// (views/view_catalogue_test.cpp): the small views every operation is
// applied to, and a view's rows as one line of text, so that a whole
// result, or the effect of a change on a view, compares as one string.

#ifndef DORVANE_TESTING_VIEW_CATALOGUE_FIXTURE_H_
#define DORVANE_TESTING_VIEW_CATALOGUE_FIXTURE_H_

#include <string>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"

// The properties of the catalogue's views.
struct CatalogueProps {
  c4_StringProp name{"name"};
  c4_IntProp n{"n"};
  c4_IntProp w{"w"};
  c4_ViewProp blocks{"_B"};
};
const CatalogueProps& catalogueProps();

// Fresh views for one operation and the changes made through its result.
// Rows are written name/number.
struct CatalogueViews {
  CatalogueViews();

  // The fixture's views by name ("source", "other", "more", "keyed",
  // "blocks", "index"), in that order; null for another name.
  c4_ViewHandle* byName(const std::string& view);
  static const std::vector<std::string>& names();

  ViewTestStorage storage{"blocks[_B[name:S,n:I]]"};
  // name:S, n:I = b/2 A/1 a/1 C/3 b/2: a row twice, and two texts equal
  // but for letter case.
  c4_ViewHandle source;
  // name:S, w:I = a/10 c/30 d/40: beside source (products, pairs, joins).
  c4_ViewHandle other;
  // name:S, n:I = B/2 d/4: the other side of the set operations.
  c4_ViewHandle more;
  // name:S, n:I = A/1 b/2 C/3: unique and ascending on name, the base of
  // hashed, ordered and indexed views.
  c4_ViewHandle keyed;
  // _B[name:S,n:I] = (A/1 b/2 C/3) (): keyed's rows as one block, then
  // the (empty) separators; the base of blocked views.
  c4_ViewHandle blocks;
  // Empty, without properties: the map of an indexed view.
  c4_ViewHandle index;
};

// A view with the columns name:S and n:I (or another integer property)
// and the rows given as "text/number" words separated by spaces.
c4_ViewHandle catalogueTable(const char* rows,
                             const c4_Prop& number = catalogueProps().n);

// The rows of view separated by spaces, each its cells in column order
// separated by "/": texts and numbers as they are, a subview as its own
// rows in parentheses, a row without columns as "-". A view without
// rows gives "".
std::string rowsText(const c4_ViewHandle& view);

#endif  // DORVANE_TESTING_VIEW_CATALOGUE_FIXTURE_H_
