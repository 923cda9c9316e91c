// c4_EndScan: finds a datafile by reading a file backwards from an end
// position. c4_EndScan::locate is how a storage finds its datafile, also
// one appended to another file such as the runtime's executable.
//
// The scan reads 8-byte records through the strategy's dataRead and moves
// through these states:
//   last record   a skip record sends the scan further back (the data is
//                 taken to end there); a root record names the structure
//                 section; anything else starts the legacy scan;
//   back-pointer  the record before the root record must have the shape of
//                 a skip record; its offset leads to the header;
//   header        a datafile header ends the scan; anything else starts the
//                 legacy scan;
//   legacy scan   every 8-byte step from relative position 0 up to 4088
//                 is tested for a legacy header; when the scan ran past the
//                 start of the file, the steps from the file's start up to
//                 4088 bytes into the file or relative 4088, whichever
//                 comes first (a legacy datafile is only ever found in the
//                 first 4096 bytes of a file).
// A tail record that is the back-pointer of an interrupted growing commit
// is recognised (see c4_InterruptedCommit) and the scan continues from the
// end of the generation before that commit.
//
// A file that begins with a datafile header but whose end the scan does
// not lead to a datafile is no host file: either bytes were appended after
// its datafile, or it was cut short (locateAtStart below).
//
// The scan always terminates: in the last-record state the position only
// decreases, the back-pointer and header states are passed once, and the
// legacy scan only moves forward to a fixed limit. Any short read ends it
// with nothing found. The legacy scan reads its window in one piece, so that
// a file without a datafile costs two reads, not one per 8-byte step. Positions
// are held in 64 bits, so no offset read from the file can overflow them.

#ifndef DORVANE_PERSIST_RECORDS_END_SCAN_H_
#define DORVANE_PERSIST_RECORDS_END_SCAN_H_

#include <cstdint>
#include <vector>

class c4_EndRecord;
class c4_Strategy;

class c4_EndScan {
 public:
  // What a scan found. Positions are relative to the strategy's base
  // offset at the time of the scan.
  struct Result {
    bool found = false;
    int64_t end = -1;        // where the datafile ends
    int64_t header = 0;      // where its header lies
    int32_t rootPos = 0;     // position of the structure section
    int32_t rootLen = -1;    // its length; -1 for a legacy datafile
    bool bigEndian = false;  // the header's mark is "LJ"
  };

  explicit c4_EndScan(c4_Strategy& strategy);

  // Locates the datafile that ends at `end` (at the strategy's fileSize()
  // when `end` is negative) by scanning backwards over its end records.
  // Returns the absolute end position of the datafile, or -1 when none is
  // found. With end >= 0 a successful scan also moves the strategy's base
  // offset to the datafile's header, sets its rootPos and rootLen and
  // clears its lostReads; with end < 0 only bytesFlipped is updated. Never
  // reads outside the file and always terminates, whatever the bytes hold.
  // A file whose tail is left by an interrupted growing commit yields the
  // generation before that commit.
  static int locate(c4_Strategy& strategy, int end);

  // How many bytes before the end of a file locateAtStart searches.
  static constexpr int kTrailingWindow = 64 * 1024;

  // For a file of the given size in which locate found no datafile: when
  // the file begins with a datafile header, searches the last
  // kTrailingWindow bytes backwards, from the end, for the end records of
  // a datafile whose header is that one and which ends no earlier than
  // the length the header records (so that a generation older than the
  // header's is never taken). Returns its end, with the effects of
  // locate(strategy, end), or -1. *damaged tells whether the file begins
  // with a datafile header and no datafile was found; a file whose only
  // content is the first commit of a datafile, interrupted before its
  // root record, holds no generation but is not damaged.
  static int locateAtStart(c4_Strategy& strategy, int size, bool* damaged);

  // Scans backwards from the relative position start.
  Result run(int64_t start);

 private:
  enum State {
    kLastRecord,
    kBackPointer,
    kHeader,
    kLegacyScan,
    kDone,
    kFailed
  };

  State step(State state, const uint8_t* record);
  State atLastRecord(const uint8_t* record);
  State atBackPointer(const uint8_t* record);
  State atHeader(const uint8_t* record);
  State atLegacyCandidate(const uint8_t* record);
  // Where the data before the skip record at pos_ ends: offset bytes
  // before the record, or, when the record is the back-pointer of an
  // interrupted commit, after the generation before that commit. False on
  // a read error.
  bool skipTarget(const c4_EndRecord& record, int64_t* target);
  // Reads the 8 bytes at pos with one dataRead. (Not from the mapping:
  // dataRead also sees writes not yet flushed, and strategies may
  // override it.)
  bool readRecord(int64_t pos, uint8_t* record);
  // readRecord for the legacy scan, served from one read of its window.
  bool readLegacyCandidate(int64_t pos, uint8_t* record);
  // The nearest end at least `lowest` and at most size, in absolute
  // positions, of a datafile whose header lies at the file's start, or -1.
  static int searchTail(c4_Strategy& strategy, int64_t lowest, int size);

  c4_Strategy& strategy_;
  int64_t origin_;       // relative position of the file's first byte
  int64_t pos_;          // position of the record being examined
  int64_t end_;          // the datafile's end as far as the scan knows
  int64_t legacyLimit_;  // the legacy scan's last start position + 8
  // The bytes of the legacy scan's window read so far, from legacyStart_.
  std::vector<uint8_t> legacyBytes_;
  int64_t legacyStart_;
  bool legacyLoaded_;  // the window was read (it may have come up short)
  int32_t rootPos_;
  int32_t rootLen_;
};

#endif  // DORVANE_PERSIST_RECORDS_END_SCAN_H_
