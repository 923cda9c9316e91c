// c4_ColumnRuns: walks a byte range of a column as runs of contiguous
// bytes, so that saving and comparing large values need no copies.
//
//   c4_ColumnRuns runs(column, from, to);
//   while (runs.next()) use(runs.runPtr(), runs.runLength());
//
// next() joins runs that happen to be adjacent in memory (the segments of a
// mapped datafile are), next(limit) hands out runs of at most limit bytes
// without joining. The addresses stay valid until the column changes.

#ifndef DORVANE_CORE_COLUMN_RUNS_H_
#define DORVANE_CORE_COLUMN_RUNS_H_

#include <cstdint>

class c4_ColumnData;

class c4_ColumnRuns {
 public:
  // The range [from, to) is clipped to the column.
  c4_ColumnRuns(c4_ColumnData& column, int from, int to);

  // Advances to the next run, joining following runs as long as they
  // continue it in memory. False at the end of the range.
  bool next();

  // Advances to the next run, at most limit bytes long, without joining.
  bool next(int limit);

  const uint8_t* runPtr() const { return run_; }
  int runLength() const { return length_; }

  // The current run's address after making its bytes writable (copying
  // them out of the mapping if needed). A joined run that spans several
  // segments is first cut back to the part in its first segment; the rest
  // comes with the next call to next().
  uint8_t* writableRun();

 private:
  // Starts a run at offset_ of at most limit bytes within one segment.
  void startRun(int limit);

  c4_ColumnData& column_;
  int offset_;  // logical offset of the current run
  int end_;     // end of the range
  const uint8_t* run_;
  int length_;
};

#endif  // DORVANE_CORE_COLUMN_RUNS_H_
