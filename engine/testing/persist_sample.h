// Sample storages for tests of datafiles: views of every value type, with
// strings, bytes values large enough to be held out of line (memos) and
// subviews, filled deterministically, and deterministic changes to them.
//
// Layout: items[id:I,name:S,note:B,price:D,big:L,ratio:F,tags[tag:S,n:I]],
//         log[line:S]

#ifndef DORVANE_TESTING_PERSIST_SAMPLE_H_
#define DORVANE_TESTING_PERSIST_SAMPLE_H_

class c4_StorageRoot;

struct PersistSample {
  int rows;       // rows of items
  int memoEvery;  // every memoEvery-th row holds a note of memoBytes
  int memoBytes;
};

// Defines the views and fills them.
void FillSample(c4_StorageRoot& storage, const PersistSample& sample);

// Change number step: a few cells of items, a subview, and the log, set
// to values that depend on step only, so that applying the same step
// twice gives the same content.
void ChangeSample(c4_StorageRoot& storage, const PersistSample& sample,
                  int step);

// A small change, numbered n: the id of the first item becomes -n.
void TouchSample(c4_StorageRoot& storage, int n);

#endif  // DORVANE_TESTING_PERSIST_SAMPLE_H_
