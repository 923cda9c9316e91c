// Test support for hashed views.

#include "testing/hashed_fixtures.h"

#include <cstring>

#include "core/cell_ref.h"
#include "core/row_value.h"
#include "views/custom_seq.h"

c4_HashViewer& hashViewerOf(const c4_ViewHandle& hashed) {
  return dynamic_cast<c4_HashViewer&>(
      dynamic_cast<c4_CustomSeq&>(*hashed.sequence()).viewer());
}

std::string lookupOutcome(const c4_ViewHandle& hashed,
                          const c4_ViewHandle& data, const c4_Prop& prop,
                          const std::string& text) {
  // holder is the first data row whose text equals text, or -1; the scan stops at that first
  // match.
  int holder = -1;
  for (int r = 0; r < data.rowCount() && holder < 0; ++r)
    if (text == data.cell(r, prop).asText()) holder = r;
  // The viewer's own answer: find() would drop a wrong row it is given.
  const c4_RowValue key = c4_RowValue::of(prop, text.c_str());
  int count = 0;
  const int first = hashViewerOf(hashed).findKey(key, count);
  // A negative findKey result means the viewer cannot tell, so find decides; otherwise the row
  // counts only with count > 0. For example, first 3 with count 0 gives -1.
  const int row = first < 0 ? hashed.find(key) : count > 0 ? first : -1;
  // A row is wrong when it is past the data, when more than one match was reported, or when its
  // text differs.
  if (row >= 0 && (row >= data.rowCount() || count > 1 ||
                   text != data.cell(row, prop).asText()))
    return "wrong row";
  if (hashed.find(key) != row) return "not what find gives";
  // With no row, holder tells a miss from a key that no row holds.
  if (row < 0) return holder < 0 ? "absent" : "missed";
  return "found";
}
