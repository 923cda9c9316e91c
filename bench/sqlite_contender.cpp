// bench_sqlite: the benchmark workloads on SQLite through its C API.
//
// Configuration, chosen to match what our engine does: one transaction per
// commit, prepared statements bound once per row, PRAGMA synchronous=FULL
// (our commit syncs), and otherwise the library's defaults (journal mode
// DELETE, 4096-byte pages, default page cache, no memory mapping, default
// temporary storage for sorts). The table is t(id INTEGER PRIMARY KEY, name
// TEXT, score REAL, grp INTEGER), so id is the rowid and a lookup by id is
// a rowid lookup; grp has no index, as it has none on our side. The groups
// table is g(grp INTEGER PRIMARY KEY, label TEXT).
//
// The queries ask for the order our engine gives (workload.h): ties of a
// sort are broken by id, and texts sort with COLLATE NOCASE, since our
// engine orders texts ignoring ASCII letter case. The join has no ORDER BY:
// its check ignores the order of rows.

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "workload.h"

namespace bench {
namespace {

// An open database connection, closed on destruction (inside the timed
// call, since workloads keep it in a local variable).
class Database {
 public:
  ~Database() {
    if (db_) sqlite3_close(db_);
  }
  bool open(const std::string& path, int flags, Outcome& out) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK)
      return out.fail("cannot open " + path + ": " + sqlite3_errmsg(db_));
    return exec("PRAGMA synchronous=FULL", out);
  }
  bool exec(const char* sql, Outcome& out) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
      return true;
    out.fail(std::string(sql) + ": " + (message ? message : "error"));
    sqlite3_free(message);
    return false;
  }
  sqlite3* handle() const { return db_; }
  std::string message() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_ = nullptr;
};

// A prepared statement, finalized on destruction. Declared after its
// Database, it is finalized before the connection closes.
class Statement {
 public:
  ~Statement() { sqlite3_finalize(stmt_); }
  bool prepare(Database& db, const char* sql, Outcome& out) {
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) == SQLITE_OK)
      return true;
    return out.fail(std::string(sql) + ": " + db.message());
  }
  sqlite3_stmt* operator*() const { return stmt_; }
  // Steps a statement that returns no row, then resets it for the next use.
  bool run(Database& db, Outcome& out) {
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    return rc == SQLITE_DONE || out.fail(db.message());
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

constexpr int kReadOnly = SQLITE_OPEN_READONLY;
constexpr int kReadWrite = SQLITE_OPEN_READWRITE;
constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

void bindRow(Statement& insert, const Row& row) {
  sqlite3_bind_int(*insert, 1, row.id);
  sqlite3_bind_text(*insert, 2, row.name.data(),
                    static_cast<int>(row.name.size()), SQLITE_STATIC);
  sqlite3_bind_double(*insert, 3, row.score);
  sqlite3_bind_int(*insert, 4, row.grp);
}

// The groups table, in the load's transaction.
bool fillGroups(Database& db, const RowData& rows, Outcome& out) {
  Statement insert;
  if (!db.exec("CREATE TABLE g(grp INTEGER PRIMARY KEY, label TEXT)", out) ||
      !insert.prepare(db, "INSERT INTO g VALUES (?, ?)", out))
    return false;
  const std::vector<std::string>& labels = rows.labels();
  for (size_t grp = 0; grp < labels.size(); ++grp) {
    sqlite3_bind_int(*insert, 1, static_cast<int>(grp));
    sqlite3_bind_text(*insert, 2, labels[grp].data(),
                      static_cast<int>(labels[grp].size()), SQLITE_STATIC);
    if (!insert.run(db, out)) return false;
  }
  return true;
}

std::string_view textColumn(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return std::string_view(
      reinterpret_cast<const char*>(text),
      static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// Runs a query on the file opened read-only, with bind setting its
// parameters, and adds each result row to a checksum through read.
template <typename Bind, typename Read>
bool query(const std::string& path, const char* sql, RowChecksum::Order order,
           Bind bind, Read read, Outcome& out) {
  Database db;
  Statement select;
  if (!db.open(path, kReadOnly, out) || !select.prepare(db, sql, out))
    return false;
  bind(*select);
  RowChecksum sum(order);
  int rc;
  while ((rc = sqlite3_step(*select)) == SQLITE_ROW) {
    read(*select, sum);
    sum.endRow();
  }
  if (rc != SQLITE_DONE) return out.fail(db.message());
  out.check = sum.text();
  return true;
}

void noParameters(sqlite3_stmt*) {}

// Rows read as their int columns, in order.
bool intQuery(const std::string& path, const char* sql, Outcome& out) {
  return query(
      path, sql, RowChecksum::Order::kInOrder, noParameters,
      [](sqlite3_stmt* stmt, RowChecksum& sum) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
          sum.addInt(sqlite3_column_int(stmt, c));
      },
      out);
}

class SqliteContender : public Contender {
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
    Database db;
    Statement select;
    if (!db.open(path, kReadOnly, out) ||
        !select.prepare(db, "SELECT id, name FROM t", out))
      return false;
    long long idSum = 0, lengthSum = 0;
    int rc;
    while ((rc = sqlite3_step(*select)) == SQLITE_ROW) {
      idSum += sqlite3_column_int(*select, 0);
      sqlite3_column_text(*select, 1);
      lengthSum += sqlite3_column_bytes(*select, 1);
    }
    if (rc != SQLITE_DONE) return out.fail(db.message());
    out.check = scanCheck(idSum, lengthSum);
    return true;
  }

  bool column(const std::string& path, Outcome& out) override {
    Database db;
    Statement select;
    if (!db.open(path, kReadOnly, out) ||
        !select.prepare(db, "SELECT score FROM t", out))
      return false;
    double sum = 0;
    int rc;
    while ((rc = sqlite3_step(*select)) == SQLITE_ROW)
      sum += sqlite3_column_double(*select, 0);
    if (rc != SQLITE_DONE) return out.fail(db.message());
    out.check = columnCheck(sum);
    return true;
  }

  bool lookup(const std::string& path, const std::vector<int32_t>& ids,
              Outcome& out) override {
    return lookUpNames(path, "SELECT name FROM t WHERE id = ?", ids, out);
  }

  // The index is a second index on id (which is also the rowid); the
  // lookups are made to go through it.
  bool dropKeyIndex(const std::string& path, Outcome& out) override {
    Database db;
    return db.open(path, kReadWrite, out) &&
           db.exec("DROP INDEX IF EXISTS t_id", out);
  }

  bool keyBuild(const std::string& path, int32_t probeId,
                Outcome& out) override {
    {
      Database db;
      if (!db.open(path, kReadWrite, out) || !db.exec("BEGIN", out) ||
          !db.exec("CREATE UNIQUE INDEX IF NOT EXISTS t_id ON t(id)", out) ||
          !db.exec("COMMIT", out))
        return false;
    }
    Outcome probe;
    if (!lookUpNames(path, "SELECT name FROM t INDEXED BY t_id WHERE id = ?",
                     {probeId}, probe, true))
      return out.fail(probe.error);
    out.check = probe.check;
    return true;
  }

  bool keyLookup(const std::string& path, const std::vector<int32_t>& ids,
                 Outcome& out) override {
    return lookUpNames(path, "SELECT name FROM t INDEXED BY t_id WHERE id = ?",
                       ids, out);
  }

  bool insertRows(const std::string& path, const RowData& rows,
                  const std::vector<Insert>& inserts, bool,
                  Outcome& out) override {
    {
      Database db;
      Statement insert;
      if (!db.open(path, kCreate, out) || !db.exec("BEGIN", out) ||
          !db.exec("CREATE TABLE u(id INTEGER, name TEXT, score REAL, "
                   "grp INTEGER)",
                   out) ||
          !db.exec("CREATE UNIQUE INDEX u_id ON u(id)", out) ||
          !insert.prepare(db, "INSERT INTO u VALUES (?, ?, ?, ?)", out))
        return false;
      for (const Insert& at : inserts) {
        bindRow(insert, rows.row(at.row));
        if (!insert.run(db, out)) return false;
      }
      if (!db.exec("COMMIT", out)) return false;
    }
    Database db;
    Statement count;
    if (!db.open(path, kReadOnly, out) ||
        !count.prepare(db, "SELECT count(*), sum(id) FROM u", out))
      return false;
    if (sqlite3_step(*count) != SQLITE_ROW) return out.fail(db.message());
    out.check = insertCheck(sqlite3_column_int64(*count, 0),
                            sqlite3_column_int64(*count, 1));
    return true;
  }

  bool change(const std::string& path, const std::vector<Change>& changes,
              Outcome& out) override {
    Database db;
    Statement update;
    if (!db.open(path, kReadWrite, out) || !db.exec("BEGIN", out) ||
        !update.prepare(db, "UPDATE t SET name = ?, score = ? WHERE id = ?",
                        out))
      return false;
    for (const Change& change : changes) {
      sqlite3_bind_text(*update, 1, change.name.data(),
                        static_cast<int>(change.name.size()), SQLITE_STATIC);
      sqlite3_bind_double(*update, 2, change.score);
      sqlite3_bind_int(*update, 3, change.id);
      if (!update.run(db, out)) return false;
    }
    if (!db.exec("COMMIT", out)) return false;
    out.check = std::to_string(changes.size());
    return true;
  }

  bool open(const std::string& path, int, int32_t id, Outcome& out) override {
    Database db;
    Statement select;
    if (!db.open(path, kReadOnly, out) ||
        !select.prepare(db, "SELECT name FROM t WHERE id = ?", out))
      return false;
    sqlite3_bind_int(*select, 1, id);
    if (sqlite3_step(*select) != SQLITE_ROW) return out.fail("row not found");
    out.check = reinterpret_cast<const char*>(sqlite3_column_text(*select, 0));
    return true;
  }

  bool sortInt(const std::string& path, Outcome& out) override {
    return intQuery(path, "SELECT id, grp FROM t ORDER BY grp, id", out);
  }

  bool sortMixed(const std::string& path, Outcome& out) override {
    return query(
        path,
        "SELECT id, name, score FROM t "
        "ORDER BY name COLLATE NOCASE, score DESC, id",
        RowChecksum::Order::kInOrder, noParameters,
        [](sqlite3_stmt* stmt, RowChecksum& sum) {
          sum.addInt(sqlite3_column_int(stmt, 0));
          sum.addText(textColumn(stmt, 1));
          sum.addDouble(sqlite3_column_double(stmt, 2));
        },
        out);
  }

  bool range(const std::string& path, int32_t low, int32_t high,
             Outcome& out) override {
    return query(
        path, "SELECT id, grp FROM t WHERE grp BETWEEN ? AND ? ORDER BY id",
        RowChecksum::Order::kInOrder,
        [low, high](sqlite3_stmt* stmt) {
          sqlite3_bind_int(stmt, 1, low);
          sqlite3_bind_int(stmt, 2, high);
        },
        [](sqlite3_stmt* stmt, RowChecksum& sum) {
          sum.addInt(sqlite3_column_int(stmt, 0));
          sum.addInt(sqlite3_column_int(stmt, 1));
        },
        out);
  }

  bool countBy(const std::string& path, Outcome& out) override {
    return intQuery(
        path, "SELECT grp, COUNT(*) FROM t GROUP BY grp ORDER BY grp", out);
  }

  bool unique(const std::string& path, Outcome& out) override {
    return intQuery(path, "SELECT DISTINCT grp FROM t ORDER BY grp", out);
  }

  bool join(const std::string& path, Outcome& out) override {
    return query(
        path, "SELECT t.id, g.label FROM t JOIN g ON g.grp = t.grp",
        RowChecksum::Order::kAnyOrder, noParameters,
        [](sqlite3_stmt* stmt, RowChecksum& sum) {
          sum.addInt(sqlite3_column_int(stmt, 0));
          sum.addText(textColumn(stmt, 1));
        },
        out);
  }

  std::string describe(const std::string& path) override {
    Database db;
    Outcome out;
    if (!db.open(path, kCreate, out)) return "SQLite: " + out.error;
    std::string text = std::string("SQLite ") + sqlite3_libversion();
    for (const char* pragma :
         {"journal_mode", "synchronous", "page_size", "cache_size", "mmap_size",
          "locking_mode", "temp_store"}) {
      Statement query;
      const std::string sql = std::string("PRAGMA ") + pragma;
      if (!query.prepare(db, sql.c_str(), out) ||
          sqlite3_step(*query) != SQLITE_ROW)
        continue;
      text += std::string(" ") + pragma + "=" +
              reinterpret_cast<const char*>(sqlite3_column_text(*query, 0));
    }
    return text;
  }

 private:
  // Runs the prepared select, which takes an id and gives a name, for each
  // id. check: as for lookup, or the name found when asked for.
  bool lookUpNames(const std::string& path, const char* sql,
                   const std::vector<int32_t>& ids, Outcome& out,
                   bool nameAsCheck = false) {
    Database db;
    Statement select;
    // One read transaction for all lookups: without it every statement
    // takes and drops the file lock and revalidates the page cache.
    if (!db.open(path, kReadOnly, out) || !db.exec("BEGIN", out) ||
        !select.prepare(db, sql, out))
      return false;
    long long found = 0, lengthSum = 0;
    for (int32_t id : ids) {
      sqlite3_bind_int(*select, 1, id);
      if (sqlite3_step(*select) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(*select, 0);
        lengthSum += sqlite3_column_bytes(*select, 0);
        ++found;
        if (nameAsCheck) out.check = reinterpret_cast<const char*>(name);
      }
      sqlite3_reset(*select);
    }
    if (!nameAsCheck) out.check = lookupCheck(found, lengthSum);
    return db.exec("COMMIT", out);
  }

  // The table, and a bytes column when big, filled in one transaction.
  bool fill(const std::string& path, const RowData& rows, bool big,
            Outcome& out) {
    Database db;
    Statement insert;
    const char* create =
        big ? "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, "
              "score REAL, grp INTEGER, blob BLOB)"
            : "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, score REAL, "
              "grp INTEGER)";
    const char* sql = big ? "INSERT INTO t VALUES (?, ?, ?, ?, ?)"
                          : "INSERT INTO t VALUES (?, ?, ?, ?)";
    if (!db.open(path, kCreate, out) || !db.exec("BEGIN", out) ||
        !db.exec(create, out) || !insert.prepare(db, sql, out))
      return false;
    for (int i = 0; i < rows.size(); ++i) {
      bindRow(insert, rows.row(i));
      std::string cell;
      if (big) {
        cell = bigCell(i, kBigCellSize);
        sqlite3_bind_blob(*insert, 5, cell.data(),
                          static_cast<int>(cell.size()), SQLITE_STATIC);
      }
      if (!insert.run(db, out)) return false;
    }
    if (!fillGroups(db, rows, out) || !db.exec("COMMIT", out)) return false;
    out.check = std::to_string(rows.size());
    return true;
  }
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::SqliteContender contender;
  return bench::workloadMain(argc, argv, contender);
}
