// bench_dorvane: the benchmark workloads on our engine through its public
// C++ API (include/dorvane/), so that the figures are what users get.
//
// The table is the view t[id:I,name:S,score:D] of a datafile opened
// read-write for writing and read-only for reading. The bulk load hands
// the rows over column by column (ColumnBatch) in slices; each workload
// that changes data ends with one commit, which syncs the file; automatic
// commit stays off.

#include <dorvane/dorvane.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "workload.h"

namespace bench {
namespace {

using dorvane::ColumnBatch;
using dorvane::Field;
using dorvane::NewRow;
using dorvane::OpenMode;
using dorvane::Result;
using dorvane::Status;
using dorvane::Storage;
using dorvane::Type;
using dorvane::View;

// Rows handed to appendColumns at a time: large enough that each call
// costs little per row, small enough that the slice's arrays stay a few
// hundred KiB (or, for the large cells, a few MiB).
constexpr int kSliceRows = 16384;
constexpr int kBigSliceRows = 64;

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
    View t;
    if (!openTable(path, OpenMode::kReadOnly, t, out)) return false;
    long long idSum = 0, lengthSum = 0;
    for (dorvane::Row row : t) {
      idSum += row.getInt(id_);
      lengthSum += static_cast<long long>(row.getTextView(name_).size());
    }
    out.check = scanCheck(idSum, lengthSum);
    return true;
  }

  bool column(const std::string& path, Outcome& out) override {
    View t;
    if (!openTable(path, OpenMode::kReadOnly, t, out)) return false;
    double sum = 0;
    for (dorvane::Row row : t) sum += row.getDouble(score_);
    out.check = columnCheck(sum);
    return true;
  }

  // Bisection over the rows, which are sorted by id: the key row has only
  // an id, so it orders just before the row with that id.
  bool lookup(const std::string& path, const std::vector<int32_t>& ids,
              Outcome& out) override {
    View t;
    if (!openTable(path, OpenMode::kReadOnly, t, out)) return false;
    const int rows = t.rowCount();
    NewRow key;
    long long found = 0, lengthSum = 0;
    for (int32_t id : ids) {
      if (!key.setInt(id_, id).ok()) return out.fail("key not set");
      const int row = t.lowerBound(key);
      if (row < rows && t.row(row).getInt(id_) == id) {
        ++found;
        lengthSum +=
            static_cast<long long>(t.row(row).getTextView(name_).size());
      }
    }
    out.check = lookupCheck(found, lengthSum);
    return true;
  }

  bool change(const std::string& path, const std::vector<Change>& changes,
              Outcome& out) override {
    Result<Storage> db = Storage::open(path, OpenMode::kReadWrite);
    if (!db.ok()) return out.fail(db.status().toString());
    Result<View> t = db->view("t");
    if (!t.ok()) return out.fail(t.status().toString());
    for (const Change& change : changes) {
      dorvane::Row row = t->row(change.row);
      const Status name = row.setText(name_, change.name);
      const Status score = row.setDouble(score_, change.score);
      if (!name.ok() || !score.ok())
        return out.fail((name.ok() ? score : name).toString());
    }
    const Status committed = db->commit();
    if (!committed.ok()) return out.fail(committed.toString());
    out.check = std::to_string(changes.size());
    return true;
  }

  bool open(const std::string& path, int row, int32_t, Outcome& out) override {
    View t;
    if (!openTable(path, OpenMode::kReadOnly, t, out)) return false;
    if (row >= t.rowCount()) return out.fail("row out of range in " + path);
    out.check = t.row(row).getText(name_);
    return true;
  }

  std::string describe(const std::string&) override {
    return "our engine: dorvane::Storage on a file, read-write to write "
           "(bulk load through ColumnBatch, one commit, synced), read-only "
           "to read";
  }

 private:
  // Opens the storage at path and its view t (kept alive by the view).
  bool openTable(const std::string& path, OpenMode mode, View& t,
                 Outcome& out) {
    Result<Storage> db = Storage::open(path, mode);
    if (!db.ok()) return out.fail(db.status().toString());
    Result<View> view = db->view("t");
    if (!view.ok()) return out.fail(view.status().toString());
    t = *view;
    return true;
  }

  // The table, and a bytes column when big, in slices of columns,
  // committed once.
  bool fill(const std::string& path, const RowData& rows, bool big,
            Outcome& out) {
    Result<Storage> db = Storage::open(path, OpenMode::kReadWrite);
    if (!db.ok()) return out.fail(db.status().toString());
    Result<View> t = db->define(big ? "t[id:I,name:S,score:D,blob:B]"
                                    : "t[id:I,name:S,score:D]");
    if (!t.ok()) return out.fail(t.status().toString());
    const int slice = big ? kBigSliceRows : kSliceRows;
    std::vector<int32_t> ids;
    std::vector<std::string_view> names;
    std::vector<double> scores;
    std::vector<std::string> blobs;
    std::vector<std::string_view> blobViews;
    ColumnBatch batch;
    for (int first = 0; first < rows.size(); first += slice) {
      const int last = std::min(rows.size(), first + slice);
      ids.clear();
      names.clear();
      scores.clear();
      blobs.clear();
      blobViews.clear();
      for (int i = first; i < last; ++i) {
        const Row row = rows.row(i);
        ids.push_back(row.id);
        names.push_back(row.name);
        scores.push_back(row.score);
        if (big) blobs.push_back(bigCell(i, kBigCellSize));
      }
      batch.clear();
      batch.add(id_, ids).add(name_, names).add(score_, scores);
      if (big) {
        blobViews.assign(blobs.begin(), blobs.end());
        batch.add(blob_, blobViews);
      }
      const Status appended = t->appendColumns(batch);
      if (!appended.ok()) return out.fail(appended.toString());
    }
    const Status committed = db->commit();
    if (!committed.ok()) return out.fail(committed.toString());
    out.check = std::to_string(t->rowCount());
    return true;
  }

  const Field id_{"id", Type::kInt};
  const Field name_{"name", Type::kText};
  const Field score_{"score", Type::kDouble};
  const Field blob_{"blob", Type::kBytes};
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::DorvaneContender contender;
  return bench::workloadMain(argc, argv, contender);
}
