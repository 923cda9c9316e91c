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

#include <string>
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

// One database under test. The file holds one table "t" (id, name, score),
// sorted by id. Each function returns false with outcome.error set on
// failure.
class Contender {
 public:
  virtual ~Contender() = default;

  // Creates the file with all rows in one transaction. check: row count.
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

}  // namespace bench

#endif  // BENCH_WORKLOAD_H_
