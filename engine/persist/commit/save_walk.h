// c4_SaveWalk: one commit of a storage into its datafile, or one
// serializing save of a whole datafile to a stream.
//
// The walk visits the tree of tables twice. The first pass lays the new
// generation out: every changed column gets a place from the free-space
// map and the new structure section is built from the numbers the tables
// emit. The second pass writes the changed columns at the places chosen
// (handed out again in visiting order). Around the second pass the walk
// writes the records that make the new generation current (commitWalk
// below gives the order).
//
// Maps. `current` is the map space is allocated from: a copy of the
// storage's map in the read-write mode, else a map of the walk's own;
// `next` records the space the new generation uses: a fresh map in the
// read-write mode, else the same map as `current`. The storage takes `next`
// over when the new generation is written, and `current` (which then protects
// the bytes of both generations) when a commit fails after allocating; a commit
// that writes nothing leaves the storage's map as it was.
//
// Columns written by the second pass take their new location only once
// the root record that makes the generation current has reached the disk.
// A commit that fails before that leaves every changed column dirty with
// its bytes in memory and restores the previous structure bytes, so the
// next commit writes the changes again; nothing it says in memory then
// refers to bytes that may not have been written.
//
// A walk that meets a table which loading would refuse or drop (more than
// c4_HandlerSeq::kMaxStoredRows rows, or rows nested deeper than
// c4_HandlerSeq::kMaxStoredDepth) fails in its first pass, before anything
// is written: the datafile (or stream) keeps its previous generation.
//
// A walk given a commit-aside log (commitAside) writes nothing into the
// datafile and makes one pass only: every changed column is stored as a
// new record of the log and takes the position ~id that names it (keeping
// its bytes in memory), then the new structure section, when it differs
// from the last one, is stored as a record of its own. Records are never
// rewritten, so every structure record stays whole. The records of a walk
// that fails are removed again and no column changes its location: the
// log's latest structure stays the one in use.
//
// Numbers and bytes emitted for the output column pass through a 512-byte
// buffer; large runs of bytes are appended straight to the column.
//
// The datafile's format as a whole: persist/FORMAT.md.

#ifndef DORVANE_PERSIST_COMMIT_SAVE_WALK_H_
#define DORVANE_PERSIST_COMMIT_SAVE_WALK_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "persist/formats/format_walk.h"
#include "persist/open_mode.h"

class c4_AsideLog;
class c4_ByteBuf;
class c4_ColumnData;
class c4_HandlerSeq;
class c4_Persist;
class c4_SpaceMap;
class c4_Strategy;

class c4_SaveWalk : public c4_FormatWalk {
 public:
  static constexpr int kBufferSize = 512;

  // A walk writing through strategy. serial: a whole datafile to a stream
  // (every column counts as changed and keeps its own location). mode: the
  // storage's open mode. map: the storage's free-space map (read-write mode),
  // or null. aside: the log of a commit aside, or null.
  c4_SaveWalk(c4_Strategy& strategy, bool serial, c4_OpenMode mode,
              const c4_SpaceMap* map, c4_AsideLog* aside = nullptr);
  ~c4_SaveWalk() override;

  c4_SaveWalk(const c4_SaveWalk&) = delete;
  c4_SaveWalk& operator=(const c4_SaveWalk&) = delete;

  // --- c4_FormatWalk ---
  void storeValue(int32_t n) override;
  c4_ColumnData* setWalkColumn(c4_ColumnData* column) override;
  bool commitColumn(c4_ColumnData& column) override;
  void commitSequence(c4_HandlerSeq& seq, bool withDescription) override;
  bool serializing() const override { return serial_; }
  bool writingPass() const override { return !firstPass_ && !serial_; }
  // The second pass repeats the first (layOut) in the same commit; a
  // commit aside makes only one, which writes.
  bool repeatingPass() const override { return !firstPass_ && !aside_; }

  // Appends len bytes to the output column (dropped when there is none).
  void writeBytes(const void* buf, int len);

  // The whole commit of root. persist is the storage (null for a
  // serializing save): its data end, map and structure bytes are used and
  // updated. structureBytes holds the last structure section written or
  // loaded, and becomes the new one when it is written. Failures are
  // reported in the strategy's failure indicator.
  //
  // Order of writes in the datafile (positions relative to its header;
  // L = the current length, E = where the new end records go):
  //   in place (the new generation fits below L):
  //     changed columns and the structure section into free space; sync;
  //     the root record at L - 8; sync; the header (read-write mode)
  //   growing:
  //     the back-pointer at E; sync; the extension header at L (the
  //     header itself when L = 0); the back-pointer at E again; changed
  //     columns and the structure section; sync; the root record at E + 8;
  //     sync; the header (read-write mode, or when L = 0)
  //   serializing:
  //     the header, every column in order from position 8, the
  //     back-pointer, the root record
  // "sync" flushes and waits for stable storage (sync_datafile.h).
  void commitWalk(c4_HandlerSeq& root, c4_Persist* persist,
                  c4_ByteBuf& structureBytes);

  // The whole commit of root into the walk's log. rootPosition is the
  // position of the datafile's current structure section (0 without
  // one), which the structure record names as its base. structureBytes as
  // for commitWalk. A failure (the log cannot grow, or a limit of the
  // format) is reported in the strategy's failure indicator.
  void commitAside(c4_HandlerSeq& root, int32_t rootPosition,
                   c4_ByteBuf& structureBytes);

 private:
  // Where the commit stands, in the order it gets there.
  struct Layout {
    int32_t fileEnd = 0;  // the file's end, relative to the base
    int32_t limit = 0;    // the current datafile's length L
    int32_t end = 0;      // the new generation's end before its records
    int32_t pos = 0;      // where the new end records go
    bool inPlace = false;
  };

  bool measure(c4_Persist* persist, Layout& layout);
  void prepareMaps(const Layout& layout);
  // The first pass; false (with a failure) when the new generation would
  // break a limit of the format.
  bool layOut(c4_HandlerSeq& root, c4_ColumnData& structure, Layout& layout);
  bool writeGeneration(c4_HandlerSeq& root, c4_ColumnData& structure,
                       Layout& layout);
  // The second pass.
  void writeColumns(c4_HandlerSeq& root, c4_ColumnData& structure);
  // After the root record: the header, new locations, the storage's map.
  void finish(c4_HandlerSeq& root, c4_Persist* persist, const Layout& layout);
  void writeSerial(c4_HandlerSeq& root, c4_ColumnData& structure,
                   const Layout& layout);
  void fail();
  // commitColumn of a commit aside: a changed column gets a record id.
  bool commitAsideColumn(c4_ColumnData& column);
  // Stores the changed columns and the structure in the log.
  bool storeAside(c4_ColumnData& structure, int32_t rootPosition,
                  const c4_ByteBuf& structureBytes);
  // Whether a table of rows at the current depth can be loaded again.
  bool loadable(int rows) const;

  // Record writers.
  void writeBackPointer(int32_t pos);
  void writeRootRecord(int32_t pos, int32_t size, int32_t structurePos);
  void writeHeader(int32_t pos, bool extension, uint32_t length);
  // Marks a range used (free) in the map allocated from and, in the read-write
  // mode, in the new generation's map.
  void occupyBoth(int32_t pos, int32_t len);
  void releaseBoth(int32_t pos, int32_t len);

  void flushBuffer();

  c4_Strategy& strategy_;
  c4_ColumnData* walkColumn_;
  std::unique_ptr<c4_SpaceMap> current_;
  std::unique_ptr<c4_SpaceMap> fresh_;  // read-write mode only
  c4_SpaceMap* next_;                   // fresh_ or current_
  bool firstPass_;
  bool serial_;
  c4_OpenMode mode_;
  bool broken_;  // an allocation failed, the passes disagreed, or a
                 // table cannot be loaded again
  int depth_;    // nesting of the table being committed (the root: 0)

  // Chosen by the first pass, in visiting order: position and size.
  struct Placement {
    int32_t position;
    int32_t size;
  };
  std::vector<Placement> placements_;
  size_t nextPlacement_;
  // Columns written by the second pass, with their new positions.
  std::vector<std::pair<c4_ColumnData*, int32_t>> written_;
  // A commit aside: its log, and the changed columns with their record
  // ids.
  c4_AsideLog* aside_;
  std::vector<std::pair<c4_ColumnData*, int>> toStore_;

  uint8_t buffer_[kBufferSize];
  int buffered_;
};

#endif  // DORVANE_PERSIST_COMMIT_SAVE_WALK_H_
