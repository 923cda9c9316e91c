// Test support for views: value lists in and out, in-memory storages.

#include "testing/view_fixtures.h"

#include "core/cell_ref.h"
#include "core/field_def.h"
#include "core/row_value.h"

// The view has prop as its only column and one row per value, in list order; an empty list gives
// the column and no rows.
c4_ViewHandle viewOfInts(const c4_Prop& prop, const std::vector<int>& values) {
  c4_ViewHandle view(prop);
  for (int value : values) view.append(c4_RowValue::of(prop, value));
  return view;
}

c4_ViewHandle viewOfTexts(const c4_Prop& prop,
                          const std::vector<std::string>& values) {
  c4_ViewHandle view(prop);
  for (const std::string& value : values)
    view.append(c4_RowValue::of(prop, value.c_str()));
  return view;
}

// The properties are added in list order and no row is appended, so the result is a layout and has
// no data.
c4_ViewHandle propertyList(const std::vector<c4_Prop>& props) {
  c4_ViewHandle list;
  for (const c4_Prop& prop : props) list.addProperty(prop);
  return list;
}

std::vector<int> intsOf(const c4_ViewHandle& view, const c4_Prop& prop) {
  std::vector<int> values;
  // Each cell is read with asInt, so the result has one entry per row, in row order.
  for (int r = 0; r < view.rowCount(); ++r)
    values.push_back(view.cell(r, prop).asInt());
  return values;
}

std::vector<std::string> textsOf(const c4_ViewHandle& view,
                                 const c4_Prop& prop) {
  std::vector<std::string> values;
  for (int r = 0; r < view.rowCount(); ++r)
    values.push_back(view.cell(r, prop).asText());
  return values;
}

// Byte i is (i*7 + i/251 + seed*13) & 0xFF: for seed 1 the first bytes are 13, 20, 27. The i/251
// term makes bytes 256 apart differ, so a shift by a whole 256 still shows.
std::string patternBytes(int n, int seed) {
  std::string bytes(static_cast<size_t>(n), '\0');
  for (int i = 0; i < n; ++i)
    bytes[static_cast<size_t>(i)] =
        static_cast<char>((i * 7 + i / 251 + seed * 13) & 0xFF);
  return bytes;
}

c4_ByteBuf bytesOf(const std::string& bytes) {
  // The buffer points into the string's own data, so the string must stay alive and unchanged
  // while the buffer is used.
  return c4_ByteBuf(bytes.data(), static_cast<int>(bytes.size()));
}

std::string stringOf(const c4_ByteBuf& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<size_t>(bytes.size()));
}

ViewTestStorage::ViewTestStorage(const char* layout)
    : root_(new c4_HandlerSeq(new ViewTestHome())), handle_(root_) {
  // The layout is applied only after the sequence has been made a root.
  root_->defineRoot();
  root_->applyLayout(c4_FieldDef::parseRoot(layout));
}

c4_ViewHandle ViewTestStorage::view(const char* name) {
  // Top-level views are the subview cells of the root's single row 0, so this reads the named view
  // property there.
  return c4_CellRef(handle_.row(0), c4_ViewProp(name)).asView();
}
