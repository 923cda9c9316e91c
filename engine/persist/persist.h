// c4_Persist: ties the root table of a storage to the strategy of its
// datafile and keeps what the datafile needs between operations: the open
// mode, the free-space map (read-write mode only), the bytes of the last
// structure section, the reader of a legacy structure stream and whether
// the storage commits itself when it is closed.
//
// Open modes (open_mode.h): read-only (Commit reports false), read-write
// (commits reuse free space inside the datafile and rewrite the header)
// and extend (commits only append after the datafile's current end). Any
// other value counts as read-only.
//
// Ownership: the root table owns its c4_Persist (c4_FormatHome) and
// deletes it when it is destroyed; the c4_Persist deletes the strategy
// when it owns it. Rollback detaches the current root (which then owns
// nothing) and makes a new root that takes over.
//
// Loading is lazy: opening reads the end records and the structure
// section; every other column is read on first use. A datafile whose
// structure section cannot be read opens empty, with all its bytes marked
// as used, so that commits only append and nothing of it is overwritten.
// When reading fails with an I/O error, commits are refused until a
// rollback reads the datafile successfully: committing the empty storage
// would replace data that exists. The same holds for a damaged file: one
// that begins with a datafile header but in which no generation can be
// found (cut short, or more bytes appended after it than the end scan
// searches, c4_EndScan::locateAtStart); a file that does not begin with a
// header is a host file, to which the first commit appends a datafile.
//
// A commit into a file that has become shorter than its datafile (cut by
// another program) fails with EIO before anything is written.
//
// Commit aside (aside/aside_log.h). With a log attached, a commit that is
// not full goes into the log, in every open mode, and leaves the datafile
// untouched; loading applies the log's latest structure and its records
// on top of the datafile. A full commit writes into the datafile itself,
// bringing in every column the log holds, so that the datafile does not
// depend on the log afterwards; the log stays attached. A log record that
// cannot rebuild its column (see aside_replay.h) leaves the column's bytes
// zero and counts as a lost read of the strategy, which keeps them from
// being committed anywhere.
//
// The datafile's format as a whole: persist/FORMAT.md.

#ifndef DORVANE_PERSIST_PERSIST_H_
#define DORVANE_PERSIST_PERSIST_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/byte_buf.h"
#include "core/format_home.h"
#include "persist/open_mode.h"

class c4_AsideLog;
class c4_HandlerSeq;
class c4_LegacyStream;
class c4_SpaceMap;
class c4_StorageRoot;
class c4_Stream;
class c4_Strategy;

class c4_Persist : public c4_FormatHome {
 public:
  c4_Persist(c4_Strategy* strategy, bool ownsStrategy, c4_OpenMode mode);
  ~c4_Persist() override;

  // --- c4_ColumnHome and c4_FormatHome ---
  c4_Strategy* strategy() override { return strategy_; }
  // Marks the range as used in the free-space map (read-write mode only).
  void occupySpace(int position, int length) override;
  // Without a log (or a record of that id) a location naming a record is
  // damage.
  bool hasAside(int id) override;
  int lookupAside(int id) override;
  void applyAside(int id, c4_ColumnData& column) override;
  c4_Persist* persist() override { return this; }
  void doAutoCommit() override;
  int32_t fetchOldValue() override;
  bool fetchOldLocation(c4_ColumnData& column) override;
  bool legacyFailed() override;

  // --- The root ---
  c4_HandlerSeq* root() const { return root_; }
  void setRoot(c4_HandlerSeq* root) { root_ = root; }
  // A new, empty root table for this storage (one row, layout "[]") that
  // owns this object, made the root. The caller takes a reference.
  c4_HandlerSeq* newRoot();
  c4_OpenMode mode() const { return mode_; }

  // --- Loading ---
  // Finds the datafile and loads its structure into the root. False when
  // the storage stays empty: no datafile (the first commit then starts
  // one after whatever the file holds), a damaged structure section, or
  // an I/O error.
  bool loadRoot();
  // Replaces the root by a new one loaded from the datafile's last commit
  // (the old root keeps its rows but no stored columns). False when the
  // strategy reports a failure.
  bool rollback(bool full);
  // Turns automatic commit on or off; returns whether it was on.
  bool autoCommit(bool flag);
  // The number of free blocks inside the datafile and their total size,
  // or -1 (bytes untouched) without a free-space map (read-only and extend
  // modes).
  int freeSpace(int64_t* bytes) const;
  // The free-space map itself (its entries are what `dv::file space`
  // lists), or null without one (read-only and extend modes).
  const c4_SpaceMap* spaceMap() const { return spaceMap_.get(); }

  // --- Commit aside ---
  // Attaches a log in the aside storage other, replacing any log attached
  // before, and reloads the storage with it applied (uncommitted changes
  // are lost, as in a rollback). False, with nothing changed, when this
  // storage has no valid strategy, or when other is this storage or stores
  // its own log into this one (directly or through further logs): each
  // storage would keep the other open.
  bool setAside(const c4_StorageRoot& other);
  c4_AsideLog* aside() const { return aside_.get(); }
  // Lets go of the log: every column held in it is first brought into
  // memory (as changed columns), so the storage's content stays as it is.
  // For an aside storage that is closing.
  void detachAside();
  // Logs that store into this storage register here, and follow its root
  // when a rollback replaces it.
  void addAsideUser(c4_AsideLog* log);
  void removeAsideUser(c4_AsideLog* log);
  // The logs that store into this storage.
  const std::vector<c4_AsideLog*>& asideUsers() const { return asideUsers_; }

  // --- Commit ---
  // Writes the changes since the last load or commit. True when the
  // strategy reports no failure afterwards; false when read-only, when the
  // strategy is invalid, after a load that failed with an I/O error and
  // on a damaged file.
  bool Commit(bool full);
  // The last load found a damaged file (see above).
  bool damaged() const { return damaged_; }

  // A whole datafile image read from the stream, as the root of a storage
  // of its own (read-only, held in memory, owning its copy of the bytes), not
  // yet referenced; null when the stream does not start with a header,
  // ends early or holds no readable datafile.
  static c4_HandlerSeq* loadFromStream(c4_Stream& stream);
  // Writes root as a whole datafile to the stream, in the byte order of
  // the root's datafile. The storage's own columns keep their locations.
  // False when the stream refused bytes or a limit of the format would be
  // broken.
  static bool saveToStream(c4_Stream& stream, c4_HandlerSeq& root);

  // --- Used by the save walk ---
  // The length of the datafile as last found or committed, -1 before any
  // load.
  int32_t dataEnd() const { return dataEnd_; }
  // A commit wrote a generation of length dataEnd whose structure section
  // lies at rootPosition; map (read-write mode) records the space it uses.
  void commitWritten(std::unique_ptr<c4_SpaceMap> map, int32_t dataEnd,
                     int32_t rootPosition);
  // The position of the structure section of the datafile's current
  // generation; 0 when the file holds none.
  int32_t rootPosition() const { return rootPosition_; }
  // A commit failed after allocating from map (read-write mode), which marks
  // the space of both generations as used. The datafile's end is read again;
  // when it is the end before the commit, the file is cut back to
  // fileEnd, its length (relative to the base) when the commit began.
  void commitFailed(std::unique_ptr<c4_SpaceMap> map, int32_t fileEnd);

 private:
  // Positions the strategy on the datafile; false when there is none (the
  // base then moves to the file's end) or on an I/O error.
  bool locateRoot();
  bool loadCurrent();
  // Loads the structure in structureBytes_; false on damage.
  bool loadStructure();
  // Replaces structureBytes_ by the log's latest structure when it was
  // built on the datafile's current generation.
  bool takeAsideStructure();
  bool commitAside();
  bool loadLegacy();
  bool readStructure(int32_t position, int32_t length);
  // Another program cut the file below the datafile's end.
  bool fileShortened();
  // Keeps every byte of a datafile that could not be read.
  void keepDatafile();
  // The free-space map, if any, keeps its invariants (checked after every
  // load and commit).
  bool spaceIsSound() const;

  c4_Strategy* strategy_;
  c4_HandlerSeq* root_;  // owns this object
  std::unique_ptr<c4_SpaceMap> spaceMap_;
  std::unique_ptr<c4_LegacyStream> legacy_;
  std::unique_ptr<c4_AsideLog> aside_;
  std::vector<c4_AsideLog*> asideUsers_;
  c4_ByteBuf structureBytes_;
  int32_t dataEnd_;
  int32_t rootPosition_;
  c4_OpenMode mode_;
  bool ownsStrategy_;
  bool autoCommit_;
  bool loadFailed_;  // the last load met an I/O error
  bool damaged_;     // the last load found a damaged file
};

#endif  // DORVANE_PERSIST_PERSIST_H_
