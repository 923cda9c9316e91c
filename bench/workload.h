// The benchmark workloads and the command line shared by the C++ benchmark
// programs. Each program implements Contender for one database and hands it
// to workloadMain, which prepares the workload's input, times the call and
// prints ProcessProbe's result line.
//
//   <program> load FILE ROWS     bulk load ROWS rows into a new FILE, commit
//   <program> scan FILE ROWS     every row: sum of id, sum of name lengths
//   <program> column FILE ROWS   one column only: sum of score
//   <program> lookup FILE ROWS   10,000 point lookups by id; name lengths
//   <program> change FILE ROWS   new name and score in 1% of rows, commit
//   <program> open FILE ROWS     open FILE, read the name of the middle row
//   <program> sortint FILE ROWS  t sorted on grp, every row read in order
//   <program> sortmixed FILE ROWS  t sorted on name, then score descending
//   <program> range FILE ROWS    the rows of t with grp in a range
//   <program> countby FILE ROWS  the row count of each grp
//   <program> unique FILE ROWS   the distinct values of grp
//   <program> join FILE ROWS     t joined with g on grp
//   <program> keybuild FILE ROWS  a unique index on t's id over all rows,
//                                committed (any earlier one dropped first)
//   <program> keylookup FILE ROWS  100,000 point lookups by id through that
//                                index (built first if missing, untimed)
//   <program> insordered FILE ROWS  a new FILE, 100,000 rows inserted one
//                                by one in random id order into a table
//                                kept in id order (ours: an ordered view
//                                over a blocked one), committed
//   <program> insblocked FILE ROWS  the same into a table kept in blocks,
//                                each row at a random position
//   <program> bigload FILE ROWS  a new FILE of ROWS rows with a 64 KiB bytes
//                                cell each (for lazy open of a large file)
//   <program> floor FILE ROWS    the physical floor of a load: FILE's bytes
//                                written to FILE.floor in one pass, synced
//                                (write_floor.h; the copy is removed)
//   <program> describe FILE      how the database is configured, as seen
//                                on a new FILE (removed again)
//
// Every timed call opens the file, does its work and closes the file again.

#ifndef BENCH_WORKLOAD_H_
#define BENCH_WORKLOAD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench_data.h"

namespace bench {

// What a workload produced: a check text both contenders must agree on
// (see the functions below), or an error message.
struct Outcome {
  std::string check;
  std::string error;

  bool fail(const std::string& message) {
    error = message;
    return false;
  }
};

// A checksum over the rows of a query's result, for the check text: the
// values of each row are mixed into a row hash (addInt, addDouble, addText,
// then endRow). In order, each row hash is chained onto the ones before, so
// the rows must come in the same order; in any order, the row hashes are
// added up, so only which rows (and how often) counts.
class RowChecksum {
 public:
  enum class Order { kInOrder, kAnyOrder };
  explicit RowChecksum(Order order) : order_(order) {}

  void addInt(int64_t value) { mixIn(static_cast<uint64_t>(value)); }
  void addDouble(double value);
  void addText(std::string_view text);
  void endRow();
  // "<rows> <checksum in hex>".
  std::string text() const;

 private:
  void mixIn(uint64_t value);

  Order order_;
  uint64_t row_ = 0;
  uint64_t sum_ = 0;
  long long rows_ = 0;
};

// One database under test. The file holds the table "t" (id, name, score,
// grp), sorted by id, and the table "g" (grp, label) of kGroupCount rows,
// sorted by grp. Each function returns false with outcome.error set on
// failure.
class Contender {
 public:
  virtual ~Contender() = default;

  // Creates the file with all rows of t and g in one transaction. check:
  // t's row count.
  virtual bool load(const std::string& path, const RowData& rows,
                    Outcome& out) = 0;
  // check: "<sum of id> <sum of name lengths>".
  virtual bool scan(const std::string& path, Outcome& out) = 0;
  // check: the sum of score, as "%.17g".
  virtual bool column(const std::string& path, Outcome& out) = 0;
  // check: "<rows found> <sum of their name lengths>".
  virtual bool lookup(const std::string& path, const std::vector<int32_t>& ids,
                      Outcome& out) = 0;
  // Applies all changes in one transaction. check: changed row count.
  virtual bool change(const std::string& path,
                      const std::vector<Change>& changes, Outcome& out) = 0;
  // check: the name of the row.
  virtual bool open(const std::string& path, int row, int32_t id,
                    Outcome& out) = 0;
  // Like load, plus a bytes column "blob" of bigCell(i, kBigCellSize).
  // The queries below open the file read-only and read every row of their
  // result; check: RowChecksum::text() over the values named.
  // t ascending on grp, then id: id and grp, in order.
  virtual bool sortInt(const std::string& path, Outcome& out) = 0;
  // t ascending on name (ignoring ASCII letter case), then descending on
  // score, then ascending on id: id, name and score, in order.
  virtual bool sortMixed(const std::string& path, Outcome& out) = 0;
  // The rows of t with grp in [low, high], in id order: id and grp.
  virtual bool range(const std::string& path, int32_t low, int32_t high,
                     Outcome& out) = 0;
  // One row per grp of t, ascending: grp and its row count.
  virtual bool countBy(const std::string& path, Outcome& out) = 0;
  // The distinct values of t's grp, ascending.
  virtual bool unique(const std::string& path, Outcome& out) = 0;
  // Every row of t with the row of g of equal grp: t's id and g's label,
  // in any order.
  virtual bool join(const std::string& path, Outcome& out) = 0;
  // The key index on t's id: dropKeyIndex removes it (committed) when
  // there is one; keyBuild makes it over all rows and commits, or finds it
  // made; check: the name of the row with probeId, found through it.
  virtual bool dropKeyIndex(const std::string& path, Outcome& out) = 0;
  virtual bool keyBuild(const std::string& path, int32_t probeId,
                        Outcome& out) = 0;
  // Lookups by id through the key index; check as for lookup.
  virtual bool keyLookup(const std::string& path,
                         const std::vector<int32_t>& ids, Outcome& out) = 0;
  // Creates the file with an empty table u (id, name, score, grp) with a
  // unique key id, inserts the rows of rows in the order and at the
  // positions of inserts one by one, and commits. blocked: ours keeps the
  // rows in blocks at those positions, else in id order. check: "<rows>
  // <sum of id>" read back from u.
  virtual bool insertRows(const std::string& path, const RowData& rows,
                          const std::vector<Insert>& inserts, bool blocked,
                          Outcome& out) = 0;
  virtual bool bigLoad(const std::string& path, const RowData& rows,
                       Outcome& out) = 0;
  // One line naming the database version and its settings, found by
  // opening a new database at path.
  virtual std::string describe(const std::string& path) = 0;
};

int workloadMain(int argc, char** argv, Contender& contender);

// Check texts, formatted the same way for every contender.
std::string scanCheck(long long idSum, long long lengthSum);
std::string columnCheck(double sum);
std::string lookupCheck(long long found, long long lengthSum);
std::string insertCheck(long long rows, long long idSum);

}  // namespace bench

#endif  // BENCH_WORKLOAD_H_
