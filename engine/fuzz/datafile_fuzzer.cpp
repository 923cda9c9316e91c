// libFuzzer target: arbitrary bytes taken as a file that may hold a
// datafile. Each input is opened read-only and in the normal mode; every
// cell of every view and subview is read, the storage is saved to a memory
// stream and loaded back, and the normal-mode storage commits into the
// image, whose result is read again (testing/robust_walk.h). An input
// that starts with the mark of testing/robust_aside_input.h holds a main
// datafile and the datafile of its commit-aside log instead: the main one
// is walked with the log attached, committing aside and in full. Any
// crash, sanitizer report, leak, hang or oversized allocation is a
// finding.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "testing/robust_aside_input.h"
#include "testing/robust_walk.h"

namespace {

// Larger inputs only slow the fuzzer down: every layout fits in less.
const size_t kMaxInput = 1 << 20;

// Cells read per walk: enough to reach every column of the first rows of
// the views a small input describes, few enough that an input describing
// millions of rows runs in well under the hang limit under the sanitizers
// and that the fuzzer tries many inputs a second.
const int kCellBudget = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  RobustAsideInput aside;
  if (aside.split(data, size)) {
    if (!RobustAsideOpenAndWalk(aside.main, aside.log, kCellBudget))
      __builtin_trap();
    return 0;
  }
  const std::vector<uint8_t> image(data, data + size);
  for (c4_OpenMode mode : {c4_OpenMode::kReadOnly, c4_OpenMode::kReadWrite}) {
    if (!RobustOpenAndWalk(image, mode, kCellBudget)) __builtin_trap();
  }
  return 0;
}
