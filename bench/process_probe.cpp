// Reads the process's own counters from /proc; see process_probe.h.

#include "process_probe.h"

#include <time.h>

#include <cstdio>
#include <cstring>

namespace bench {
namespace {

// The number after "key" in a /proc file of "key value" lines, or 0.
int64_t procField(const char* file, const char* key) {
  // A file that cannot be opened, or a key that is absent, yields 0.
  FILE* in = std::fopen(file, "r");
  if (!in) return 0;
  char line[256];
  long long value = 0;
  const size_t keyLength = std::strlen(key);
  while (std::fgets(line, sizeof line, in)) {
    if (std::strncmp(line, key, keyLength) == 0) {
      // The key must start the line. %lld reads the number after it and ignores a trailing unit;
      // for example, "VmRSS:  1234 kB" gives 1234.
      std::sscanf(line + keyLength, "%lld", &value);
      break;
    }
  }
  std::fclose(in);
  return value;
}

// Nanoseconds the process has run on a processor, or 0.
int64_t cpuNanoseconds() {
  timespec now;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0;
  // For example, 2 s and 500 ns give 2000000500.
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void resetPeakRss() {
  // A failed open is ignored, and VmHWM then covers the whole life of the process.
  FILE* out = std::fopen("/proc/self/clear_refs", "w");
  if (!out) return;
  std::fputs("5", out);
  std::fclose(out);
}

}  // namespace

void ProcessProbe::start() {
  resetPeakRss();
  // The baseline is read after the reset, so peak and baseline share a starting point.
  rssStartKb_ = static_cast<long>(procField("/proc/self/status", "VmRSS:"));
  writtenStart_ = procField("/proc/self/io", "wchar:");
  cpuStartNs_ = cpuNanoseconds();
  // The wall clock is read last here and first in stop(), which keeps the probe's own /proc reads
  // out of the timed span.
  began_ = std::chrono::steady_clock::now();
}

void ProcessProbe::stop() {
  ended_ = std::chrono::steady_clock::now();
  cpuNs_ = cpuNanoseconds() - cpuStartNs_;
  // The peak is stored as an absolute value; the report prints it beside rss0, and growth is hwm
  // minus rss0.
  peakKb_ = static_cast<long>(procField("/proc/self/status", "VmHWM:"));
  written_ = procField("/proc/self/io", "wchar:") - writtenStart_;
}

std::string ProcessProbe::report(const std::string& check) const {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(ended_ - began_)
          .count();
  char line[160];
  std::snprintf(line, sizeof line,
                "result us=%lld cpu=%lld rss0=%ld hwm=%ld wchar=%lld check=",
                static_cast<long long>(micros),
                static_cast<long long>(cpuNs_ / 1000), rssStartKb_, peakKb_,
                static_cast<long long>(written_));
  // check is appended as a std::string after the fixed-size buffer, so its length is not limited
  // to 160 bytes.
  return line + check;
}

}  // namespace bench
