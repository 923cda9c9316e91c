// RobustOpenAndWalk: what the damaged-file sweep and the fuzzer do with
// each image: open it, read every cell of every view and subview (up to a
// fixed number of cells, as a damaged image may claim billions), sort,
// filter, group and join what it read and read the results, save the
// storage to a memory stream and load that back, and (in the normal mode)
// commit into the image and read what the commit left. Both the stream and
// the image take kRobustWriteLimit bytes at most, as a small disk would.

#ifndef DORVANE_TESTING_ROBUST_WALK_H_
#define DORVANE_TESTING_ROBUST_WALK_H_

#include <cstdint>
#include <vector>

#include "persist/open_mode.h"

// A damaged structure can give a view any row count over columns of width
// 0, which is a valid, if huge, view; each walk reads this many cells at
// most (by default) so that each image takes a bounded time.
constexpr int kRobustCellBudget = 200000;

// A few bytes can describe a view of millions of rows whose save needs a
// length per row (a bytes column with one value, say): legitimate, but
// megabytes to write and read back per image. Saves and commits beyond
// this size fail as on a full disk instead, which their failure paths
// must survive too; no image of the sweep comes near it.
constexpr int kRobustWriteLimit = 4 << 20;

// Runs the walk on a copy of image opened in mode (0 or 1), reading at
// most cellBudget cells per walk. The walk also makes hashed, blocked,
// ordered and indexed views over the storage's views, with maps taken
// from the storage itself, and looks keys up through them. False when
// some read asked for bytes before the start of the image, or a lookup
// narrowed to a row that does not hold the key.
bool RobustOpenAndWalk(const std::vector<uint8_t>& image, c4_OpenMode mode,
                       int cellBudget = kRobustCellBudget);

// The walk of a storage with a commit-aside log: image (the main
// datafile) opened read-only with a storage on logImage attached as its
// log; every cell is read, the storage commits aside (what reading the
// log's columns made dirty, and a cell changed in each view) and the log's
// storage commits into its image, then both images are opened again and
// walked. The same follows with the main image opened in the normal mode,
// ending in a full commit into it. False when some read asked for bytes
// before the start of an image, or the read-only main image changed.
bool RobustAsideOpenAndWalk(const std::vector<uint8_t>& image,
                            const std::vector<uint8_t>& logImage,
                            int cellBudget = kRobustCellBudget);

#endif  // DORVANE_TESTING_ROBUST_WALK_H_
