// c4_ColumnHome: what a column needs from the storage it belongs to.
//
// A column reads its bytes through the storage's strategy, reports the file
// range it occupies to the storage's free-space map while the structure is
// loaded, and, when its location names a commit-aside record, asks the
// storage for that record's base position and for its changes. The
// storage's persistence object implements this interface; a column without
// a home lives in memory only.

#ifndef DORVANE_CORE_COLUMN_HOME_H_
#define DORVANE_CORE_COLUMN_HOME_H_

class c4_ColumnData;
class c4_Strategy;

class c4_ColumnHome {
 public:
  // The strategy of the storage's datafile, or null when it has none.
  virtual c4_Strategy* strategy() = 0;

  // Marks [position, position + length) of the datafile as in use.
  virtual void occupySpace(int position, int length) = 0;

  // Whether the storage holds commit-aside difference `id`. A location
  // naming one it does not hold is damage: it would describe a column of
  // any size that no bytes back.
  virtual bool hasAside(int id) = 0;

  // The datafile position recorded for commit-aside difference `id`
  // (0 when the column has no bytes in the datafile).
  virtual int lookupAside(int id) = 0;

  // Rebuilds the bytes of a column at difference `id` from the record: the
  // column is loaded at its recorded size and holds zeros; the record's
  // base bytes, when it needs them, are the home's to read.
  virtual void applyAside(int id, c4_ColumnData& column) = 0;

 protected:
  ~c4_ColumnHome() = default;
};

#endif  // DORVANE_CORE_COLUMN_HOME_H_
