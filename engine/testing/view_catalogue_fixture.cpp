// Test support for the table of view operations.

#include "testing/view_catalogue_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/cell_ref.h"
#include "core/row_value.h"

const CatalogueProps& catalogueProps() {
  // Allocated once and never freed, so the reference stays valid even while static objects are
  // destroyed.
  static const CatalogueProps* const props = new CatalogueProps();
  return *props;
}

// rows holds whitespace-separated words of the form name/number: "b/2 A/1" gives two rows, (b, 2)
// and (A, 1).
c4_ViewHandle catalogueTable(const char* rows, const c4_Prop& number) {
  const CatalogueProps& p = catalogueProps();
  c4_ViewHandle table = propertyList({p.name, number});
  std::istringstream words(rows);
  std::string word;
  while (words >> word) {
    const size_t slash = word.find('/');
    c4_RowValue row;
    row.cell(p.name).setText(word.substr(0, slash).c_str());
    // For a word without a slash, npos + 1 wraps to 0, so the name is the whole word and atoi
    // reads the word itself.
    row.cell(number).setInt(std::atoi(word.c_str() + slash + 1));
    table.append(row);
  }
  return table;
}

CatalogueViews::CatalogueViews()
    : source(catalogueTable("b/2 A/1 a/1 C/3 b/2")),
      other(catalogueTable("a/10 c/30 d/40", catalogueProps().w)),
      more(catalogueTable("B/2 d/4")),
      keyed(catalogueTable("A/1 b/2 C/3")),
      blocks(storage.view("blocks")) {
  const c4_Prop& blockProp = catalogueProps().blocks;
  // Gives blocks two rows; the subview in row 0 receives keyed's three rows, and row 1's subview
  // stays empty.
  blocks.setRowCount(2);
  c4_ViewHandle block = blocks.cell(0, blockProp).asView();
  block.insertViewAt(0, keyed);
}

const std::vector<std::string>& CatalogueViews::names() {
  // Leaked on purpose, like catalogueProps, so that it outlives static destruction.
  static const std::vector<std::string>* const all =
      new std::vector<std::string>{"source", "other",  "more",
                                   "keyed",  "blocks", "index"};
  return *all;
}

c4_ViewHandle* CatalogueViews::byName(const std::string& view) {
  // Entries are matched by position, so this array's order must follow names(); an unknown name
  // gives nullptr.
  c4_ViewHandle* const views[] = {&source, &other,  &more,
                                  &keyed,  &blocks, &index};
  for (size_t i = 0; i < names().size(); ++i)
    if (names()[i] == view) return views[i];
  return nullptr;
}

namespace {

std::string cellText(const c4_ViewHandle& view, int row, const c4_Prop& prop) {
  const c4_CellRef cell = view.cell(row, prop);
  char number[32];
  switch (prop.typeCode()) {
    case 'S':
      return cell.asText();
    case 'I':
      return std::to_string(cell.asInt());
    case 'L':
      return std::to_string(cell.asLong());
    case 'D':
      // %g drops trailing zeros, so 2.5 prints as "2.5" and 3.0 as "3".
      std::snprintf(number, sizeof number, "%g", cell.asDouble());
      return number;
    case 'V':
      // A subview is rendered recursively, inside parentheses.
      return "(" + rowsText(cell.asView()) + ")";
    default:
      // Any other type prints as "?".
      return "?";
  }
}

}  // namespace

// Rows are separated by spaces and cells by slashes, e.g. "b/2 A/1"; each row of a view without
// columns prints "-", so two rows give "- -", and a view without rows gives an empty string.
std::string rowsText(const c4_ViewHandle& view) {
  std::string text;
  for (int r = 0; r < view.rowCount(); ++r) {
    if (r > 0) text += " ";
    if (view.propertyCount() == 0) text += "-";
    for (int c = 0; c < view.propertyCount(); ++c) {
      if (c > 0) text += "/";
      text += cellText(view, r, view.nthProperty(c));
    }
  }
  return text;
}
