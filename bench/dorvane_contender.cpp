// bench_dorvane: the benchmark workloads on our engine through its public
// C++ API (include/dorvane/), so that the figures are what users get.
//
// The tables are the views t[id:I,name:S,score:D,grp:I] and g[grp:I,label:S]
// of a datafile opened read-write for writing and read-only for reading.
// The bulk load hands the rows over column by column (ColumnBatch) in
// slices; each workload that changes data ends with one commit, which syncs
// the file; automatic commit stays off. The queries are the View
// operations that compute views (sortedOn, filterRange, countBy, project
// and unique, join), their results read row by row.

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
    return lookUpNames(t, ids, out, [&t](const NewRow& key) {
      const int row = t.lowerBound(key);
      return row < t.rowCount() ? row : -1;
    });
  }

  // The key index is a hashed view of t (its first column, id, is the
  // key) whose hash table is the view h of the datafile.
  bool dropKeyIndex(const std::string& path, Outcome& out) override {
    Result<Storage> db = Storage::open(path, OpenMode::kReadWrite);
    if (!db.ok()) return out.fail(db.status().toString());
    if (!db->view("h").ok()) return true;
    const Status dropped = db->drop("h");
    const Status committed = dropped.ok() ? db->commit() : dropped;
    return committed.ok() || out.fail(committed.toString());
  }

  // An h that already fits t is taken as it is.
  bool keyBuild(const std::string& path, int32_t probeId,
                Outcome& out) override {
    {
      Result<Storage> db = Storage::open(path, OpenMode::kReadWrite);
      if (!db.ok()) return out.fail(db.status().toString());
      Result<View> t = db->view("t");
      Result<View> h = db->define("h[_H:I,_R:I]");
      if (!h.ok()) return out.fail(h.status().toString());
      Result<View> hashed = t.ok() ? t->hashed(*h) : t;
      if (!hashed.ok()) return out.fail(hashed.status().toString());
      const Status committed = db->commit();
      if (!committed.ok()) return out.fail(committed.toString());
    }
    View t, hashed;
    if (!openHashed(path, t, hashed, out)) return false;
    NewRow key;
    if (!key.setInt(id_, probeId).ok()) return out.fail("key not set");
    const int row = hashed.find(key);
    if (row < 0) return out.fail("the probe row is not found");
    out.check = hashed.row(row).getText(name_);
    return true;
  }

  bool keyLookup(const std::string& path, const std::vector<int32_t>& ids,
                 Outcome& out) override {
    View t, hashed;
    if (!openHashed(path, t, hashed, out)) return false;
    return lookUpNames(hashed, ids, out, [&hashed](const NewRow& key) {
      return hashed.find(key);
    });
  }

  // u holds blocks. Blocked: each row goes to its position in the flat
  // view. Ordered: an ordered view over the blocked one (the layout for
  // large ordered tables) keeps u in id order, putting each row at its
  // id's place whatever position is asked.
  bool insertRows(const std::string& path, const RowData& rows,
                  const std::vector<Insert>& inserts, bool blocked,
                  Outcome& out) override {
    Result<Storage> db = Storage::open(path, OpenMode::kReadWrite);
    if (!db.ok()) return out.fail(db.status().toString());
    Result<View> u = db->define("u[_B[id:I,name:S,score:D,grp:I]]");
    if (!u.ok()) return out.fail(u.status().toString());
    Result<View> flat = u->blocked();
    Result<View> table = blocked || !flat.ok() ? flat : flat->ordered();
    if (!table.ok()) return out.fail(table.status().toString());
    NewRow values;
    for (const Insert& at : inserts) {
      const Row row = rows.row(at.row);
      if (!values.setInt(id_, row.id).ok() ||
          !values.setText(name_, row.name).ok() ||
          !values.setDouble(score_, row.score).ok() ||
          !values.setInt(grp_, row.grp).ok())
        return out.fail("row not set");
      const Status inserted = table->insert(at.position, values);
      if (!inserted.ok()) return out.fail(inserted.toString());
    }
    const Status committed = db->commit();
    if (!committed.ok()) return out.fail(committed.toString());
    long long count = 0, idSum = 0;
    for (dorvane::Row row : *table) {
      ++count;
      idSum += row.getInt(id_);
    }
    out.check = insertCheck(count, idSum);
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

  bool sortInt(const std::string& path, Outcome& out) override {
    return query(
        path, out, RowChecksum::Order::kInOrder,
        [this](const View& t) { return t.sortedOn({grp_}); },
        [this](const dorvane::Row& row, RowChecksum& sum) {
          sum.addInt(row.getInt(id_));
          sum.addInt(row.getInt(grp_));
        });
  }

  // Ties of name and score are broken by the next column, id.
  bool sortMixed(const std::string& path, Outcome& out) override {
    return query(
        path, out, RowChecksum::Order::kInOrder,
        [this](const View& t) {
          return t.sortedOn({name_, score_}, {score_});
        },
        [this](const dorvane::Row& row, RowChecksum& sum) {
          sum.addInt(row.getInt(id_));
          sum.addText(row.getTextView(name_));
          sum.addDouble(row.getDouble(score_));
        });
  }

  bool range(const std::string& path, int32_t low, int32_t high,
             Outcome& out) override {
    NewRow from, to;
    if (!from.setInt(grp_, low).ok() || !to.setInt(grp_, high).ok())
      return out.fail("bounds not set");
    return query(
        path, out, RowChecksum::Order::kInOrder,
        [&](const View& t) { return t.filterRange(from, to); },
        [this](const dorvane::Row& row, RowChecksum& sum) {
          sum.addInt(row.getInt(id_));
          sum.addInt(row.getInt(grp_));
        });
  }

  bool countBy(const std::string& path, Outcome& out) override {
    return query(
        path, out, RowChecksum::Order::kInOrder,
        [this](const View& t) { return t.countBy({grp_}, count_); },
        [this](const dorvane::Row& row, RowChecksum& sum) {
          sum.addInt(row.getInt(grp_));
          sum.addInt(row.getInt(count_));
        });
  }

  bool unique(const std::string& path, Outcome& out) override {
    return query(
        path, out, RowChecksum::Order::kInOrder,
        [this](const View& t) -> Result<View> {
          Result<View> groups = t.project({grp_});
          if (!groups.ok()) return groups;
          return groups->unique();
        },
        [this](const dorvane::Row& row, RowChecksum& sum) {
          sum.addInt(row.getInt(grp_));
        });
  }

  bool join(const std::string& path, Outcome& out) override {
    Result<Storage> db = Storage::open(path, OpenMode::kReadOnly);
    if (!db.ok()) return out.fail(db.status().toString());
    Result<View> g = db->view("g");
    if (!g.ok()) return out.fail(g.status().toString());
    return query(
        path, out, RowChecksum::Order::kAnyOrder,
        [&](const View& t) { return t.join({grp_}, *g); },
        [this](const dorvane::Row& row, RowChecksum& sum) {
          sum.addInt(row.getInt(id_));
          sum.addText(row.getTextView(label_));
        });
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

  // Opens t read-only at path and the hashed view of it over h.
  bool openHashed(const std::string& path, View& t, View& hashed,
                  Outcome& out) {
    Result<Storage> db = Storage::open(path, OpenMode::kReadOnly);
    if (!db.ok()) return out.fail(db.status().toString());
    Result<View> table = db->view("t");
    Result<View> h = db->view("h");
    if (!h.ok()) return out.fail(h.status().toString());
    Result<View> view = table.ok() ? table->hashed(*h) : table;
    if (!view.ok()) return out.fail(view.status().toString());
    t = *table;
    hashed = *view;
    return true;
  }

  // The name lengths of the rows of view that find (key row to row index,
  // -1 when none) gives for each id.
  template <typename Find>
  bool lookUpNames(const View& view, const std::vector<int32_t>& ids,
                   Outcome& out, Find find) {
    NewRow key;
    long long found = 0, lengthSum = 0;
    for (int32_t id : ids) {
      if (!key.setInt(id_, id).ok()) return out.fail("key not set");
      const int row = find(key);
      if (row >= 0 && view.row(row).getInt(id_) == id) {
        ++found;
        lengthSum +=
            static_cast<long long>(view.row(row).getTextView(name_).size());
      }
    }
    out.check = lookupCheck(found, lengthSum);
    return true;
  }

  // Opens t at path, computes a view from it with compute and reads every
  // row of the result into a checksum with read.
  template <typename Compute, typename Read>
  bool query(const std::string& path, Outcome& out, RowChecksum::Order order,
             Compute compute, Read read) {
    View t;
    if (!openTable(path, OpenMode::kReadOnly, t, out)) return false;
    Result<View> result = compute(t);
    if (!result.ok()) return out.fail(result.status().toString());
    RowChecksum sum(order);
    for (dorvane::Row row : *result) {
      read(row, sum);
      sum.endRow();
    }
    out.check = sum.text();
    return true;
  }

  // The groups table: one row per group number, in order.
  bool fillGroups(Storage& db, const RowData& rows, Outcome& out) {
    Result<View> g = db.define("g[grp:I,label:S]");
    if (!g.ok()) return out.fail(g.status().toString());
    std::vector<int32_t> groups;
    std::vector<std::string_view> labels;
    for (const std::string& label : rows.labels()) {
      groups.push_back(static_cast<int32_t>(labels.size()));
      labels.push_back(label);
    }
    ColumnBatch batch;
    batch.add(grp_, groups).add(label_, labels);
    const Status appended = g->appendColumns(batch);
    return appended.ok() || out.fail(appended.toString());
  }

  // The tables, and a bytes column in t when big, in slices of columns,
  // committed once.
  bool fill(const std::string& path, const RowData& rows, bool big,
            Outcome& out) {
    Result<Storage> db = Storage::open(path, OpenMode::kReadWrite);
    if (!db.ok()) return out.fail(db.status().toString());
    Result<View> t = db->define(big ? "t[id:I,name:S,score:D,grp:I,blob:B]"
                                    : "t[id:I,name:S,score:D,grp:I]");
    if (!t.ok()) return out.fail(t.status().toString());
    const int slice = big ? kBigSliceRows : kSliceRows;
    std::vector<int32_t> ids;
    std::vector<std::string_view> names;
    std::vector<double> scores;
    std::vector<int32_t> groups;
    std::vector<std::string> blobs;
    std::vector<std::string_view> blobViews;
    ColumnBatch batch;
    for (int first = 0; first < rows.size(); first += slice) {
      const int last = std::min(rows.size(), first + slice);
      ids.clear();
      names.clear();
      scores.clear();
      groups.clear();
      blobs.clear();
      blobViews.clear();
      for (int i = first; i < last; ++i) {
        const Row row = rows.row(i);
        ids.push_back(row.id);
        names.push_back(row.name);
        scores.push_back(row.score);
        groups.push_back(row.grp);
        if (big) blobs.push_back(bigCell(i, kBigCellSize));
      }
      batch.clear();
      batch.add(id_, ids)
          .add(name_, names)
          .add(score_, scores)
          .add(grp_, groups);
      if (big) {
        blobViews.assign(blobs.begin(), blobs.end());
        batch.add(blob_, blobViews);
      }
      const Status appended = t->appendColumns(batch);
      if (!appended.ok()) return out.fail(appended.toString());
    }
    if (!fillGroups(*db, rows, out)) return false;
    const Status committed = db->commit();
    if (!committed.ok()) return out.fail(committed.toString());
    out.check = std::to_string(t->rowCount());
    return true;
  }

  const Field id_{"id", Type::kInt};
  const Field name_{"name", Type::kText};
  const Field score_{"score", Type::kDouble};
  const Field grp_{"grp", Type::kInt};
  const Field blob_{"blob", Type::kBytes};
  const Field label_{"label", Type::kText};
  const Field count_{"count", Type::kInt};
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::DorvaneContender contender;
  return bench::workloadMain(argc, argv, contender);
}
