// Test support for computed views.

#include "testing/viewer_fixtures.h"

#include "core/cell_ref.h"
#include "core/row_value.h"
#include "testing/view_fixtures.h"

c4_ViewHandle intTable(const std::vector<c4_Prop>& props, const IntRows& rows) {
  c4_ViewHandle table = propertyList(props);
  for (const IntRow& values : rows) {
    c4_RowValue row;
    // Only the first min(props, values) cells are set: props {k,v} with the row {1} sets k alone,
    // and values beyond the last property are ignored.
    for (size_t i = 0; i < props.size() && i < values.size(); ++i)
      row.cell(props[i]).setInt(values[i]);
    table.append(row);
  }
  return table;
}

IntRows intRowsOf(const c4_ViewHandle& view,
                  const std::vector<c4_Prop>& props) {
  IntRows rows;
  for (int r = 0; r < view.rowCount(); ++r) {
    IntRow row;
    for (const c4_Prop& prop : props) row.push_back(view.cell(r, prop).asInt());
    rows.push_back(row);
  }
  return rows;
}

std::string propNamesOf(const c4_ViewHandle& view) {
  std::string names;
  for (int i = 0; i < view.propertyCount(); ++i) {
    if (i > 0) names += ",";
    // A view with properties k and v gives "k,v"; a view without properties gives "".
    names += view.nthProperty(i).propName().text();
  }
  return names;
}
