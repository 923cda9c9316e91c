// c4_OpenMode: how a storage uses its datafile, chosen when it is opened.
//
//   kReadOnly   never writes the datafile: a commit reports false, and a
//               missing file is not created
//   kReadWrite  commits reuse free space inside the datafile (a free-space
//               map is kept) and rewrite the header
//   kExtend     commits only append after the datafile's current end
//
// The numbers are those of the datafile tools' historic mode argument. A
// value outside these three counts as kReadOnly.

#ifndef DORVANE_PERSIST_OPEN_MODE_H_
#define DORVANE_PERSIST_OPEN_MODE_H_

enum class c4_OpenMode {
  kReadOnly = 0,
  kReadWrite = 1,
  kExtend = 2,
};

// Whether the mode writes to the datafile (kReadWrite or kExtend).
inline bool c4_IsWritable(c4_OpenMode mode) {
  return mode == c4_OpenMode::kReadWrite || mode == c4_OpenMode::kExtend;
}

#endif  // DORVANE_PERSIST_OPEN_MODE_H_
