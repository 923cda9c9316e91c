// c4_InterruptedCommit: finds the last complete generation of a datafile
// whose file ends with the back-pointer of an interrupted growing commit.
//
// A commit that makes a datafile longer writes, in this order: the
// back-pointer for the new end position E at E (then flushes), the
// extension header at the old end L (length E + 16 - L), the back-pointer
// at E again, the changed columns and the new structure section, and only
// then the root record at E + 8. Stopped anywhere before the root record,
// the file ends with a back-pointer at E whose offset E leads back to the
// header, while the generation that ended at L is intact: its back-pointer
// at L - 16 and root record at L - 8 were not overwritten, and the 8 bytes
// at L are either that commit's extension header or still the zeros of the
// gap the first write opened.
//
// A position x (relative to the header) is taken for the end of that
// generation when all of these hold:
//   - 25 <= x <= E - 8 (a header, a structure section and two end records
//     fit below x; an extension header fits below E);
//   - the record at x - 16 is a back-pointer whose offset is x - 16;
//   - the record at x - 8 is a root record whose structure section lies
//     within [8, x - 16);
//   - the 8 bytes at x are all zero, or an extension header (flags 0)
//     whose region ends at E + 16 (written by this commit), or one whose
//     region ends at R + 16 for an R below E that holds a back-pointer
//     with offset R not followed by a root record (written by an earlier
//     attempt from the same end that was interrupted as well; the file
//     keeps its bytes and this commit started beyond them).
// The last rule never accepts the end of a generation that a later
// completed commit followed, since that commit's root record follows its
// back-pointer.
//
// Candidates are tried first along the chain that starts at the length in
// the header (the end of the last generation after which the header was
// written) and follows the extension headers written by later commits
// that only appended; when the chain does not lead to a match (a legacy
// header, or extension headers reused by a later commit), every position
// from E - 8 down is tested, reading the file backwards in blocks, so the
// latest generation is met first.

#ifndef DORVANE_PERSIST_RECORDS_INTERRUPTED_COMMIT_H_
#define DORVANE_PERSIST_RECORDS_INTERRUPTED_COMMIT_H_

#include <cstdint>

#include "persist/records/header.h"

class c4_Strategy;

class c4_InterruptedCommit {
 public:
  // The datafile's header lies at the base-relative position headerPos
  // and holds header; the back-pointer of the interrupted commit lies at
  // headerPos + newEnd.
  c4_InterruptedCommit(c4_Strategy& strategy, int64_t headerPos,
                       const c4_Header& header, int64_t newEnd);

  // The end of the previous generation relative to the header, 0 when
  // none is found (the tail is then not taken for an interrupted commit),
  // or -1 on a read error.
  int64_t previousEnd();

  enum Verdict { kNo, kYes, kReadError };
  // Whether the generation before the interrupted commit ends at x (see
  // above).
  Verdict isPreviousEnd(int64_t x);

 private:
  static constexpr int kMinEnd = 25;
  static constexpr int kProbeSize = 24;  // two end records and what follows

  // As isPreviousEnd, given the kProbeSize bytes at x - 16.
  Verdict isPreviousEnd(int64_t x, const uint8_t* bytes);
  // Whether the 8 bytes at x show a growing commit from x that ended at
  // the interrupted commit's end, or an abandoned attempt before it.
  Verdict isGrowingCommitFrom(int64_t x, const uint8_t* bytes);
  int64_t followChain();
  int64_t searchBackwards();
  // Reads len bytes at the header-relative position rel.
  bool readAt(int64_t rel, uint8_t* buf, int len);

  c4_Strategy& strategy_;
  int64_t headerPos_;
  c4_Header header_;
  int64_t newEnd_;
};

#endif  // DORVANE_PERSIST_RECORDS_INTERRUPTED_COMMIT_H_
