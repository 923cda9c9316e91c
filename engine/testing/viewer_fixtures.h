// Test support for computed views: small tables of integers, and the
// rows and properties of a view read back as values.

#ifndef DORVANE_TESTING_VIEWER_FIXTURES_H_
#define DORVANE_TESTING_VIEWER_FIXTURES_H_

#include <string>
#include <vector>

#include "core/prop.h"
#include "core/view_handle.h"

using IntRow = std::vector<int>;
using IntRows = std::vector<IntRow>;

// A view with an integer column per property and one row per entry of
// rows (each entry one value per property).
c4_ViewHandle intTable(const std::vector<c4_Prop>& props, const IntRows& rows);

// The values of props in each row of view (asInt of each cell; properties
// the view lacks read as 0).
IntRows intRowsOf(const c4_ViewHandle& view, const std::vector<c4_Prop>& props);

// The names of view's properties, in column order, joined by commas.
std::string propNamesOf(const c4_ViewHandle& view);

#endif  // DORVANE_TESTING_VIEWER_FIXTURES_H_
