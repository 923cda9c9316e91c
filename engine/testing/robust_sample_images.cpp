// Sample datafile images written by the engine (see
// robust_sample_images.h).

#include "testing/robust_sample_images.h"

#include <string>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"
#include "testing/scratch_file.h"

const std::vector<RobustImageCase>& RobustImageCases() {
  // Host bytes of 37 put the "appended" datafile after another file's contents; the "organised"
  // case ignores its zeroed sample and uses its own fill function.
  static const std::vector<RobustImageCase> cases = {
      {"types", {3, 0, 0}, c4_OpenMode::kReadWrite, 0, false},
      {"memo", {3, 3, 12000}, c4_OpenMode::kReadWrite, 0, false},
      {"appended", {3, 0, 0}, c4_OpenMode::kReadWrite, 37, false},
      {"recommitted", {4, 2, 150}, c4_OpenMode::kReadWrite, 0, true},
      {"extended", {3, 0, 0}, c4_OpenMode::kExtend, 0, true},
      {"organised",
       {0, 0, 0},
       c4_OpenMode::kReadWrite,
       0,
       false,
       FillOrganisedSample},
  };
  return cases;
}

void PrintTo(const RobustImageCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> BuildRobustImage(const RobustImageCase& c) {
  ScratchFile file;
  // Host bytes cycle through 'a' to 'z': 37 bytes give a to z, then a to k.
  std::vector<uint8_t> host(size_t(c.hostBytes));
  for (size_t i = 0; i < host.size(); ++i) host[i] = uint8_t('a' + i % 26);
  file.write(host);
  {
    // The storage lives only in this block, so it is closed before the file is reopened or read
    // back.
    c4_StorageRoot db(file.path(), c.mode);
    if (c.fill != nullptr) {
      c.fill(db);
    } else {
      FillSample(db, c.sample);
    }
    // An empty result signals that the commit failed.
    if (!db.commit()) return {};
  }
  if (c.recommitted) {
    // Reopens in the same mode and applies pass 1 of ChangeSample, so the second commit leaves
    // free space where the first one's data was.
    c4_StorageRoot db(file.path(), c.mode);
    ChangeSample(db, c.sample, 1);
    if (!db.commit()) return {};
  }
  return file.read();
}

void FillOrganisedSample(c4_StorageRoot& storage) {
  const c4_StringProp k("k");
  const c4_IntProp v("v"), n("n");
  const c4_StringProp t("t");
  c4_ViewHandle hashed =
      storage.getAs("data[k:S,v:I]").hashed(storage.getAs("hmap[_H:I,_R:I]"));
  for (int i = 0; i < 20; ++i) {
    c4_RowValue row;
    // Since 7 and 20 share no factor, i*7%20 yields each of key0 to key19 once, in the order key0,
    // key7, key14, key1, and so on.
    row.cell(k).setText(("key" + std::to_string(i * 7 % 20)).c_str());
    row.cell(v).setInt(i);
    hashed.append(row);
  }
  // Two small blocks and their separator, as a blocked view keeps them
  // (blocks this small only arise from removals, but read the same).
  c4_ViewHandle blocks = storage.getAs("blocks[_B[n:I,t:S]]");
  const c4_ViewProp b("_B");
  blocks.setRowCount(3);
  for (int i = 0; i < 6; ++i) {
    // Rows n=0..2 go into block 0 and n=4, 5 into block 1; n=3 goes into row 2, which holds the
    // separator.
    const int block = i < 3 ? 0 : i == 3 ? 2 : 1;
    c4_RowValue row;
    row.cell(n).setInt(i);
    row.cell(t).setText(i % 2 == 0 ? "even" : "");
    blocks.cell(block, b).asView().append(row);
  }
  c4_ViewHandle ordered = storage.getAs("ord[n:I,t:S]").ordered();
  for (int i = 0; i < 30; ++i) {
    c4_RowValue row;
    // 37 reduces to 7 modulo 30, so each of 0 to 29 appears once, in scrambled order; the ordered
    // view stores them in key order.
    row.cell(n).setInt(i * 37 % 30);
    row.cell(t).setText(i % 10 == 0 ? "tenth" : "");
    ordered.append(row);
  }
  c4_ViewHandle idata = storage.getAs("idata[n:I,t:S]");
  for (int i = 0; i < 20; ++i) {
    c4_RowValue row;
    // 11 and 20 share no factor, so each of 0 to 19 appears once; t is left empty.
    row.cell(n).setInt(i * 11 % 20);
    idata.append(row);
  }
  c4_ViewHandle keys;
  keys.addProperty(n);
  idata.indexed(storage.getAs("imap[index:I]"), keys, true);
}
