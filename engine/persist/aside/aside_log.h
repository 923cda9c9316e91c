// c4_AsideLog: the commit-aside log of a storage, kept in a second
// storage (the aside storage), so that a storage whose datafile must not
// change (one opened read-only, such as the runtime's own executable) can
// still commit: its changed columns and its structure section go into the
// log instead of into the datafile.
//
// The aside storage holds the view
//   _C[_O:I,_D[_K:I,_R:I,_B:B]]
// with one row per difference record; the row's index is the record's id.
// _O is the position in the main datafile of the column the record changes
// (0 when it has none there); _D holds the rows that rebuild the column
// from the bytes at _O (aside_replay.h). A column held in the log is
// written in the main storage's structure section with the position ~id
// and the size after the changes.
//
// A record that holds a structure section has as _O the position of the
// structure section of the datafile generation it was built on. Loading
// takes the latest record's structure in place of the datafile's own only
// when that position is the datafile's current one: a log made for
// another datafile, or for a generation a later commit into the datafile
// replaced, is not applied.
//
// The log keeps the aside storage open: it holds the aside storage's
// current root, which it follows when that storage rolls back (the
// storage tells its logs, persist.h). Rows are read and written through
// the aside storage's views, so the log's changes stay in memory until the
// aside storage itself is committed.

#ifndef DORVANE_PERSIST_ASIDE_ASIDE_LOG_H_
#define DORVANE_PERSIST_ASIDE_ASIDE_LOG_H_

#include <cstdint>

#include "core/byte_buf.h"
#include "core/prop.h"
#include "persist/storage_root.h"

class c4_ColumnData;
class c4_HandlerSeq;
class c4_Persist;
class c4_Strategy;

class c4_AsideLog {
 public:
  // The structure of the log's view.
  static const char kLayout[];

  // The log of the storage owner in the aside storage (its view defined
  // when missing).
  c4_AsideLog(c4_Persist* owner, const c4_StorageRoot& asideStorage);
  ~c4_AsideLog();
  c4_AsideLog(const c4_AsideLog&) = delete;
  c4_AsideLog& operator=(const c4_AsideLog&) = delete;

  // The storage whose log this is.
  c4_Persist* owner() const { return owner_; }
  // The aside storage's persistence object.
  c4_Persist* target() const { return target_; }
  // The aside storage replaced its root (a rollback): the log follows.
  void follow(c4_HandlerSeq* root);

  // --- Records ---

  // The number of records.
  int recordCount() const;
  // Appends an empty record and returns its id; -1 when the view cannot
  // grow.
  int newDiffId();
  // Removes the records from id on (those of a commit that failed).
  void dropFrom(int id);
  // Makes record id hold the whole of bytes, with base position base.
  // False when the aside storage cannot hold them.
  bool storeBytes(int id, const c4_ByteBuf& bytes, int32_t base);
  // The same with the whole content of column.
  bool storeDiff(int id, c4_ColumnData& column, int32_t base);
  // Whether record id exists.
  bool holds(int id) const;
  // _O of record id; 0 when there is none.
  int32_t basePosition(int id) const;

  // Rebuilds column, which is loaded with its recorded size and holds
  // zeros, from record id: the base bytes are read through strategy when
  // the record needs them and they lie inside the datafile's first
  // dataEnd bytes. False, with the column unchanged, when the record does
  // not exist, its rows do not rebuild exactly the column's size, or it
  // needs base bytes that cannot be read.
  bool applyDiff(int id, c4_ColumnData& column, c4_Strategy& strategy,
                 int32_t dataEnd) const;

  // The structure section held by the last record, and in *base the
  // position of the datafile's structure section it was built on. False,
  // with both untouched, when the log is empty or its last record holds no
  // rows.
  bool latestStructure(c4_ByteBuf& bytes, int32_t* base) const;

 private:
  // The view of records, defined when the aside storage lacks it.
  c4_ViewHandle records() const;
  bool readBase(int32_t base, int32_t size, c4_ColumnData& column,
                c4_Strategy& strategy, int32_t dataEnd) const;

  c4_Persist* owner_;
  mutable c4_StorageRoot storage_;  // holds the aside storage's root
  c4_Persist* target_;
  c4_IntProp offset_;
  c4_ViewProp diff_;
  c4_IntProp skip_;
  c4_IntProp resize_;
  c4_BytesProp bytes_;
};

#endif  // DORVANE_PERSIST_ASIDE_ASIDE_LOG_H_
