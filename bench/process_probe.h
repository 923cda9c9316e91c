// What one workload run cost the process: wall time, time on the CPU,
// growth of resident memory at its peak, and bytes handed to write calls.
// A workload is timed from start() to stop(); everything the process did
// before start() (such as generating the rows to load) is left out.
//
// CPU time is the process's time on a processor (CLOCK_PROCESS_CPUTIME_ID):
// unlike wall time it does not grow while other processes hold the
// processor, nor while the process waits for the disk.
//
// Memory: start() resets the kernel's peak-RSS mark (/proc/self/clear_refs)
// and notes the resident size; the reported growth is the peak during the
// workload minus that size. Resident memory includes pages of files the
// process has mapped and touched.

#ifndef BENCH_PROCESS_PROBE_H_
#define BENCH_PROCESS_PROBE_H_

#include <chrono>
#include <cstdint>
#include <string>

namespace bench {

class ProcessProbe {
 public:
  void start();
  void stop();

  // One line for the benchmark driver: "result us=... cpu=... rss0=...
  // hwm=... wchar=... check=...", times in microseconds, memory in KiB;
  // check is the workload's result, which both contenders must agree on.
  std::string report(const std::string& check) const;

 private:
  std::chrono::steady_clock::time_point began_, ended_;
  int64_t cpuStartNs_ = 0;
  int64_t cpuNs_ = 0;
  long rssStartKb_ = 0;
  long peakKb_ = 0;
  int64_t writtenStart_ = 0;
  int64_t written_ = 0;
};

}  // namespace bench

#endif  // BENCH_PROCESS_PROBE_H_
