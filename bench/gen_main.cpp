// bench_gen: writes the benchmark data as text files for the Tcl-level
// workloads, which read them before their timed part:
//
//   bench_gen DIR ROWS
//     DIR/rows.tsv      id TAB name TAB score, one row a line, sorted by id
//     DIR/lookups.txt   the ids of the point lookups, one a line
//     DIR/changes.tsv   row TAB id TAB name TAB score of each changed row
//     DIR/probe.txt     row TAB id of the row a lazy open reads
//
// Scores are written with 17 significant digits, so they read back exactly.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_data.h"

namespace {

using bench::RowData;

// A file written line by line; reports failure once at close.
class TextFile {
 public:
  explicit TextFile(const std::string& path)
      : path_(path), out_(std::fopen(path.c_str(), "w")) {}
  ~TextFile() {
    if (out_) std::fclose(out_);
  }
  FILE* out() const { return out_; }
  bool close() {
    const bool ok = out_ && !std::ferror(out_) && std::fclose(out_) == 0;
    out_ = nullptr;
    if (!ok)
      std::fprintf(stderr, "bench_gen: cannot write %s\n", path_.c_str());
    return ok;
  }

 private:
  std::string path_;
  FILE* out_;
};

bool writeRows(const std::string& dir, const RowData& data) {
  TextFile file(dir + "/rows.tsv");
  for (int i = 0; file.out() && i < data.size(); ++i) {
    const bench::Row row = data.row(i);
    std::fprintf(file.out(), "%d\t%.*s\t%.17g\n", row.id,
                 static_cast<int>(row.name.size()), row.name.data(), row.score);
  }
  return file.close();
}

bool writeLookups(const std::string& dir, const RowData& data) {
  TextFile file(dir + "/lookups.txt");
  for (int32_t id : bench::lookupIds(data))
    if (file.out()) std::fprintf(file.out(), "%d\n", id);
  return file.close();
}

bool writeChanges(const std::string& dir, const RowData& data) {
  TextFile file(dir + "/changes.tsv");
  for (const bench::Change& change : bench::changes(data))
    if (file.out())
      std::fprintf(file.out(), "%d\t%d\t%s\t%.17g\n", change.row, change.id,
                   change.name.c_str(), change.score);
  return file.close();
}

bool writeProbe(const std::string& dir, const RowData& data) {
  TextFile file(dir + "/probe.txt");
  const int row = bench::probeRow(data.size());
  if (file.out()) std::fprintf(file.out(), "%d\t%d\n", row, data.row(row).id);
  return file.close();
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long rows = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc != 3 || *end != '\0' || rows < 1 || rows > 100000000) {
    std::fprintf(stderr, "usage: %s DIR ROWS\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const RowData data = RowData::generate(static_cast<int>(rows));
  const bool ok = writeRows(dir, data) && writeLookups(dir, data) &&
                  writeChanges(dir, data) && writeProbe(dir, data);
  return ok ? 0 : 1;
}
