// Sample datafile images for robustness tests and the fuzzer's seed
// corpus: datafiles written by the engine itself, covering every value
// type, strings, bytes held out of line (memos), subviews, a datafile
// appended to another file, a recommitted datafile (free space inside it),
// one grown in the extend mode, and one holding views organised for
// lookups: a hash map, blocks of subviews, rows in key order and an index
// map (FillOrganisedSample).

#ifndef DORVANE_TESTING_ROBUST_SAMPLE_IMAGES_H_
#define DORVANE_TESTING_ROBUST_SAMPLE_IMAGES_H_

#include <cstdint>
#include <ostream>
#include <vector>

#include "persist/open_mode.h"
#include "testing/persist_sample.h"

class c4_StorageRoot;

struct RobustImageCase {
  const char* name;
  PersistSample sample;
  c4_OpenMode mode;  // the mode the datafile is written in
  int hostBytes;     // bytes of another file before the datafile
  bool recommitted;  // a second commit changes the first
  // Fills the storage instead of FillSample, when set.
  void (*fill)(c4_StorageRoot& storage) = nullptr;
};

// Views kept through organised views, as they are stored:
//   data[k:S,v:I] with its hash map hmap[_H:I,_R:I],
//   blocks[_B[n:I,t:S]] (two blocks and their separator),
//   ord[n:I,t:S] in key order, and idata[n:I,t:S] with its index
//   imap[index:I].
void FillOrganisedSample(c4_StorageRoot& storage);

// Names the case in test messages (instead of its raw bytes, whose padding
// is uninitialised).
void PrintTo(const RobustImageCase& c, std::ostream* os);

// The cases above, one each.
const std::vector<RobustImageCase>& RobustImageCases();

// Writes the case's datafile with the engine and returns the whole file's
// bytes (host bytes first); empty when a commit failed.
std::vector<uint8_t> BuildRobustImage(const RobustImageCase& c);

#endif  // DORVANE_TESTING_ROBUST_SAMPLE_IMAGES_H_
