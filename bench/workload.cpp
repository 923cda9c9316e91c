// The command line of the C++ benchmark programs; see workload.h.

#include "workload.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "process_probe.h"
#include "write_floor.h"

namespace bench {
namespace {

// Prints every accepted command form to stderr and returns 2, which workloadMain hands back as the
// exit status for any malformed command line.
int usage(const char* program) {
  std::fprintf(
      stderr,
      "usage: %s load|scan|column|lookup|change|open|bigload FILE ROWS\n"
      "       %s sortint|sortmixed|range|countby|unique|join FILE ROWS\n"
      "       %s keybuild|keylookup|insordered|insblocked FILE ROWS\n"
      "       %s floor DATAFILE ROWS\n"
      "       %s describe SCRATCHFILE\n",
      program, program, program, program, program);
  return 2;
}

// A new file starts from nothing: the file and any journal beside it go.
void removeDatabaseFiles(const std::string& path) {
  // The empty suffix removes the database file itself; the result of std::remove is ignored, so a
  // path with no such files is simply passed over.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::remove((path + suffix).c_str());
}

// Runs the prepared workload between start and stop of the probe.
int timed(const std::function<bool(Outcome&)>& work) {
  // Only the call of work lies between start and stop, so anything the caller builds before
  // calling timed, such as generated rows or ids, is not measured.
  ProcessProbe probe;
  Outcome outcome;
  probe.start();
  const bool ok = work(outcome);
  probe.stop();
  if (!ok) {
    std::fprintf(stderr, "error: %s\n", outcome.error.c_str());
    return 1;
  }
  // The probe's line carries the contender's check text, so runs of different contenders can be
  // compared on their results as well as their times.
  std::printf("%s\n", probe.report(outcome.check).c_str());
  return 0;
}

}  // namespace

int workloadMain(int argc, char** argv, Contender& contender) {
  // The scratch files are removed before describe, so the contender sees a new database, and again
  // after, so the run leaves nothing behind.
  if (argc == 3 && std::strcmp(argv[1], "describe") == 0) {
    removeDatabaseFiles(argv[2]);
    std::printf("%s\n", contender.describe(argv[2]).c_str());
    removeDatabaseFiles(argv[2]);
    return 0;
  }
  if (argc != 4) return usage(argv[0]);
  const std::string workload = argv[1];
  const std::string path = argv[2];
  char* end = nullptr;
  // A trailing character fails the end check ("12x" stops at 'x'). An empty argument parses as 0
  // and fails rows < 1. The upper bound keeps the int cast below in range.
  const long rows = std::strtol(argv[3], &end, 10);
  if (*end != '\0' || rows < 1 || rows > 100000000) return usage(argv[0]);
  const int n = static_cast<int>(rows);

  if (workload == "load" || workload == "bigload") {
    // The rows are generated before the old files go and before the clock starts, so generation
    // time is not counted in the load.
    const RowData data = RowData::generate(n);
    removeDatabaseFiles(path);
    const bool big = workload == "bigload";
    return timed([&](Outcome& out) {
      return big ? contender.bigLoad(path, data, out)
                 : contender.load(path, data, out);
    });
  }
  if (workload == "floor") {
    std::vector<char> bytes;
    Outcome failed;
    // The reference bytes are read untimed; if they cannot be read, the program exits with 1 and
    // no line is printed.
    if (!readReference(path, bytes, failed)) {
      std::fprintf(stderr, "error: %s\n", failed.error.c_str());
      return 1;
    }
    const std::string copy = path + ".floor";
    const int result =
        timed([&](Outcome& out) { return writeFloor(copy, bytes, out); });
    // The copy is removed whether writeFloor succeeded or not.
    std::remove(copy.c_str());
    return result;
  }
  if (workload == "scan")
    return timed([&](Outcome& out) { return contender.scan(path, out); });
  if (workload == "column")
    return timed([&](Outcome& out) { return contender.column(path, out); });
  if (workload == "lookup") {
    const std::vector<int32_t> ids = lookupIds(RowData::generate(n));
    return timed(
        [&](Outcome& out) { return contender.lookup(path, ids, out); });
  }
  if (workload == "change") {
    const std::vector<Change> list = changes(RowData::generate(n));
    return timed(
        [&](Outcome& out) { return contender.change(path, list, out); });
  }
  if (workload == "open") {
    // Generating row + 1 rows is enough to reach the probed row. If probeRow gives r, rows 0..r
    // are generated and row(r).id is taken.
    const int row = probeRow(n);
    const int32_t id = RowData::generate(row + 1).row(row).id;
    return timed(
        [&](Outcome& out) { return contender.open(path, row, id, out); });
  }
  if (workload == "keybuild" || workload == "keylookup") {
    const int row = probeRow(n);
    const int32_t probeId = RowData::generate(row + 1).row(row).id;
    Outcome setup;
    // Untimed setup: keybuild first drops any existing index, so the timed build starts from none.
    // Keylookup builds the index if it is missing, so the timed lookups can use it.
    const bool ready = workload == "keybuild"
                           ? contender.dropKeyIndex(path, setup)
                           : contender.keyBuild(path, probeId, setup);
    if (!ready) {
      std::fprintf(stderr, "error: %s\n", setup.error.c_str());
      return 1;
    }
    if (workload == "keybuild")
      return timed(
          [&](Outcome& out) { return contender.keyBuild(path, probeId, out); });
    const std::vector<int32_t> ids =
        lookupIds(RowData::generate(n), kKeyLookupCount);
    return timed(
        [&](Outcome& out) { return contender.keyLookup(path, ids, out); });
  }
  if (workload == "insordered" || workload == "insblocked") {
    // At most kInsertCount rows are inserted. A smaller ROWS, such as 50, gives just 50.
    const RowData data = RowData::generate(std::min(n, kInsertCount));
    const std::vector<Insert> list = inserts(data);
    // Removed so insertRows starts with a new file.
    removeDatabaseFiles(path);
    const bool blocked = workload == "insblocked";
    return timed([&](Outcome& out) {
      return contender.insertRows(path, data, list, blocked, out);
    });
  }
  if (workload == "range")
    return timed([&](Outcome& out) {
      return contender.range(path, kRangeLow, kRangeHigh, out);
    });
  using Query = bool (Contender::*)(const std::string&, Outcome&);
  const struct {
    const char* name;
    Query query;
  } queries[] = {
      {"sortint", &Contender::sortInt}, {"sortmixed", &Contender::sortMixed},
      {"countby", &Contender::countBy}, {"unique", &Contender::unique},
      {"join", &Contender::join},
  };
  for (const auto& query : queries) {
    if (workload == query.name)
      return timed(
          [&](Outcome& out) { return (contender.*query.query)(path, out); });
  }
  return usage(argv[0]);
}

namespace {

// splitmix64's finalizer: every bit of the value moves about half the bits
// of the result.
uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

void RowChecksum::mixIn(uint64_t value) {
  // The constant is added before mixing, so a zero value still changes row_. Each value is chained
  // onto the last, so the order of values within a row counts.
  row_ = mix(row_ + 0x9E3779B97F4A7C15ULL + value);
}

void RowChecksum::addDouble(double value) {
  uint64_t bits;
  // The raw bit pattern is mixed, so 0.0 and -0.0 give different checksums.
  std::memcpy(&bits, &value, sizeof bits);
  mixIn(bits);
}

// Eight bytes at a time, then the rest and the length.
void RowChecksum::addText(std::string_view text) {
  size_t at = 0;
  // Whole 8-byte words are copied in host byte order.
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    mixIn(word);
  }
  // rest starts from the length, then takes the trailing bytes. For "abc" there is no full word,
  // and rest = 3 followed by 'a', 'b', 'c'.
  uint64_t rest = text.size();
  for (; at < text.size(); ++at)
    rest = (rest << 8) | static_cast<unsigned char>(text[at]);
  mixIn(rest);
}

void RowChecksum::endRow() {
  ++rows_;
  // In order, each row hash is chained onto the running sum. In any order, the mixed hashes are
  // added with wrapping, which is commutative.
  if (order_ == Order::kInOrder)
    sum_ = mix(sum_ ^ row_);
  else
    sum_ += mix(row_);
  // Reset so the next row's hash does not depend on this one.
  row_ = 0;
}

std::string RowChecksum::text() const {
  // 16 hex digits plus the terminator fit in 24 bytes.
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(sum_));
  return std::to_string(rows_) + " " + hex;
}

std::string scanCheck(long long idSum, long long lengthSum) {
  return std::to_string(idSum) + " " + std::to_string(lengthSum);
}

std::string columnCheck(double sum) {
  char text[40];
  // %.17g keeps enough digits to reproduce the double, so equal sums give equal text.
  std::snprintf(text, sizeof text, "%.17g", sum);
  return text;
}

std::string lookupCheck(long long found, long long lengthSum) {
  return std::to_string(found) + " " + std::to_string(lengthSum);
}

std::string insertCheck(long long rows, long long idSum) {
  return std::to_string(rows) + " " + std::to_string(idSum);
}

}  // namespace bench
