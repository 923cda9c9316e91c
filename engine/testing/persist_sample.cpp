// Sample storages for tests of datafiles (see persist_sample.h).

#include "testing/persist_sample.h"

#include <string>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"

namespace {

// getAs defines the views from these descriptions; Props below must use the same names and types.
const char kItems[] =
    "items[id:I,name:S,note:B,price:D,big:L,ratio:F,tags[tag:S,n:I]]";
const char kLog[] = "log[line:S]";

// Property objects for the layout, built anew in each function that needs them.
struct Props {
  c4_IntProp id{"id"};
  c4_StringProp name{"name"};
  c4_BytesProp note{"note"};
  c4_Prop price{'D', "price"};
  c4_Prop big{'L', "big"};
  c4_Prop ratio{'F', "ratio"};
  c4_ViewProp tags{"tags"};
  c4_StringProp tag{"tag"};
  c4_IntProp n{"n"};
  c4_StringProp line{"line"};
};

std::string noteFor(int row, const PersistSample& sample) {
  // With memoEvery 3, rows 0, 3 and 6 get memoBytes bytes; other rows get row % 37 bytes, so row 1
  // has one byte and row 37 none.
  const bool memo = sample.memoEvery > 0 && row % sample.memoEvery == 0;
  const int length = memo ? sample.memoBytes : row % 37;
  std::string note(static_cast<size_t>(length), '\0');
  // Byte i of row r is (r * 31 + i) mod 256, so a note depends only on its row.
  for (int i = 0; i < length; ++i)
    note[size_t(i)] = char((row * 31 + i) & 0xFF);
  return note;
}

void setTags(const c4_ViewHandle& items, int row, int count, int seed) {
  const Props p;
  c4_ViewHandle tags = items.cell(row, p.tags).asView();
  // setRowCount comes first, so rows past count are dropped and every row kept is overwritten.
  tags.setRowCount(count);
  for (int t = 0; t < count; ++t) {
    tags.cell(t, p.tag).setText(("tag " + std::to_string(seed + t)).c_str());
    tags.cell(t, p.n).setInt(seed * 1000 + t);
  }
}

}  // namespace

void FillSample(c4_StorageRoot& storage, const PersistSample& sample) {
  const Props p;
  c4_ViewHandle items = storage.getAs(kItems);
  // log is defined with no rows, so FillSample leaves it empty even on a storage that already held
  // one.
  storage.getAs(kLog).setRowCount(0);
  items.setRowCount(sample.rows);
  for (int r = 0; r < sample.rows; ++r) {
    items.cell(r, p.id).setInt(r);
    items.cell(r, p.name).setText(("name " + std::to_string(r)).c_str());
    const std::string note = noteFor(r, sample);
    items.cell(r, p.note).setBytes(c4_ByteBuf(note.data(), int(note.size())));
    items.cell(r, p.price).setDouble(r * 1.5);
    // The factor 10^10 already passes 32 bits at row 1, so big holds full 64-bit values.
    items.cell(r, p.big).setLong(int64_t(r) * 10000000000LL);
    items.cell(r, p.ratio).setFloat(r / 4.0);
    // Row r gets r % 3 tags seeded with r: row 4 gets one, "tag 4" with n 4000.
    setTags(items, r, r % 3, r);
  }
}

void ChangeSample(c4_StorageRoot& storage, const PersistSample& sample,
                  int step) {
  const Props p;
  c4_ViewHandle items = storage.view("items");
  // With 6 rows, step 1 changes row 1 and step 2 changes row 2; the next row, wrapping round, gets
  // two new tags.
  const int row = (step * 7) % sample.rows;
  items.cell(row, p.id).setInt(1000 + step);
  items.cell(row, p.name).setText(("changed " + std::to_string(step)).c_str());
  items.cell(row, p.price).setDouble(step * 0.25);
  setTags(items, (row + 1) % sample.rows, 2, 500 + step);
  c4_ViewHandle log = storage.view("log");
  // log grows to step + 1 rows and only row step is set, so the earlier lines come from earlier
  // steps.
  log.setRowCount(step + 1);
  log.cell(step, p.line).setText(("step " + std::to_string(step)).c_str());
}

void TouchSample(c4_StorageRoot& storage, int n) {
  const Props p;
  c4_ViewHandle items = storage.view("items");
  if (items.rowCount() == 0) items.setRowCount(1);  // a storage that lost all
  // Each n gives the first id its own value, -n, so every touch is a change.
  items.cell(0, p.id).setInt(-n);
}
