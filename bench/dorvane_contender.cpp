// bench_dorvane: the benchmark workloads on our engine through its C++ API
// (c4_StorageRoot, c4_ViewHandle, c4_CellRef, c4_RowValue).
//
// The table is the view t[id:I,name:S,score:D] of a datafile opened in
// mode 1 (normal) for writing and mode 0 (read-only) for reading. Each
// workload that changes data ends with one commit, which syncs the file;
// automatic commit stays off.

#include <cstring>
#include <string>

#include "core/byte_buf.h"
#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"
#include "workload.h"

namespace bench {
namespace {

constexpr c4_OpenMode kReadOnly = c4_OpenMode::kReadOnly;
constexpr c4_OpenMode kReadWrite = c4_OpenMode::kReadWrite;

class DorvaneContender : public Contender {
 public:
  bool load(const std::string& path, const RowData& rows,
            Outcome& out) override {
    return fill(path, rows, false, out);
  }

  bool bigLoad(const std::string& path, const RowData& rows,
               Outcome& out) override {
    return fill(path, rows, true, out);
  }

  bool scan(const std::string& path, Outcome& out) override {
    c4_StorageRoot db(path.c_str(), kReadOnly);
    const c4_ViewHandle t = db.view("t");
    const int rows = t.rowCount();
    if (rows == 0) return out.fail("no rows in " + path);
    long long idSum = 0, lengthSum = 0;
    for (int i = 0; i < rows; ++i) {
      idSum += t.cell(i, id_).asInt();
      lengthSum +=
          static_cast<long long>(std::strlen(t.cell(i, name_).asText()));
    }
    out.check = scanCheck(idSum, lengthSum);
    return true;
  }

  bool column(const std::string& path, Outcome& out) override {
    c4_StorageRoot db(path.c_str(), kReadOnly);
    const c4_ViewHandle t = db.view("t");
    const int rows = t.rowCount();
    if (rows == 0) return out.fail("no rows in " + path);
    double sum = 0;
    for (int i = 0; i < rows; ++i) sum += t.cell(i, score_).asDouble();
    out.check = columnCheck(sum);
    return true;
  }

  // Bisection over the rows, which are sorted by id: the key row has only
  // an id, so it orders just before the row with that id.
  bool lookup(const std::string& path, const std::vector<int32_t>& ids,
              Outcome& out) override {
    c4_StorageRoot db(path.c_str(), kReadOnly);
    const c4_ViewHandle t = db.view("t");
    const int rows = t.rowCount();
    c4_RowValue key;
    long long found = 0, lengthSum = 0;
    for (int32_t id : ids) {
      key.cell(id_).setInt(id);
      const int row = t.search(key);
      if (row < rows && t.cell(row, id_).asInt() == id) {
        ++found;
        lengthSum +=
            static_cast<long long>(std::strlen(t.cell(row, name_).asText()));
      }
    }
    out.check = lookupCheck(found, lengthSum);
    return true;
  }

  bool change(const std::string& path, const std::vector<Change>& changes,
              Outcome& out) override {
    c4_StorageRoot db(path.c_str(), kReadWrite);
    const c4_ViewHandle t = db.view("t");
    const int rows = t.rowCount();
    for (const Change& change : changes) {
      if (change.row >= rows) return out.fail("row out of range in " + path);
      t.cell(change.row, name_).setText(change.name.c_str());
      t.cell(change.row, score_).setDouble(change.score);
    }
    if (!db.commit()) return out.fail("commit failed");
    out.check = std::to_string(changes.size());
    return true;
  }

  bool open(const std::string& path, int row, int32_t, Outcome& out) override {
    c4_StorageRoot db(path.c_str(), kReadOnly);
    const c4_ViewHandle t = db.view("t");
    if (row >= t.rowCount()) return out.fail("row out of range in " + path);
    out.check = t.cell(row, name_).asText();
    return true;
  }

  std::string describe(const std::string&) override {
    return "our engine: c4_StorageRoot on a file, mode 1 to write (one commit, "
           "synced), "
           "mode 0 to read";
  }

 private:
  // The table, and a bytes column when big, committed once.
  bool fill(const std::string& path, const RowData& rows, bool big,
            Outcome& out) {
    c4_StorageRoot db(path.c_str(), kReadWrite);
    c4_ViewHandle t = db.getAs(big ? "t[id:I,name:S,score:D,blob:B]"
                                   : "t[id:I,name:S,score:D]");
    c4_RowValue value;
    for (int i = 0; i < rows.size(); ++i) {
      const Row row = rows.row(i);
      value.cell(id_).setInt(row.id);
      value.cell(name_).setText(row.name.data());
      value.cell(score_).setDouble(row.score);
      std::string cell;
      if (big) {
        cell = bigCell(i, kBigCellSize);
        value.cell(blob_).setBytes(
            c4_ByteBuf(cell.data(), static_cast<int>(cell.size())));
      }
      t.append(value);
    }
    if (!db.commit()) return out.fail("commit failed");
    out.check = std::to_string(t.rowCount());
    return true;
  }

  const c4_IntProp id_{"id"};
  const c4_StringProp name_{"name"};
  const c4_Prop score_{'D', "score"};
  const c4_BytesProp blob_{"blob"};
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::DorvaneContender contender;
  return bench::workloadMain(argc, argv, contender);
}
