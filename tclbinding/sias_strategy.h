// SiasStrategy: a strategy whose bytes are one bytes cell of a row, so
// that a cell can be read and written like a file (the dv channels) and
// hold a whole datafile of its own.
//
// The strategy names its cell by a view, a row index and a property, and
// holds the storage so that the view's columns stay alive while it exists.
// The row is fixed by index: rows inserted or removed before it move the
// strategy to another row's cell; once the cell is gone (its row, its
// column, or its storage closed, see setLiveness), every transfer fails.
//
// Transfers that name position -1 use the strategy's own position, which
// each transfer advances. Writes past the end grow the cell. Positions
// below 0 are never passed to the engine: reads and writes at such a
// position fail.
//
// When the whole cell lies unchanged inside the memory mapping of its
// storage's datafile, the strategy offers it as its own mapping (mapStart
// and dataSize) at construction; resetFileMapping forgets it.

#ifndef RIZERIZU_TCLBINDING_SIAS_STRATEGY_H
#define RIZERIZU_TCLBINDING_SIAS_STRATEGY_H

#include <tcl.h>

#include <cstdint>
#include <functional>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/strategy.h"
#include "core/view_handle.h"
#include "persist/storage_root.h"

class SiasStrategy : public c4_Strategy {
 public:
  SiasStrategy(const c4_StorageRoot& storage, const c4_ViewHandle& view,
               const c4_Prop& prop, int row);
  // Unregisters the channel from its interpreter when it is still set.
  ~SiasStrategy() override;

  // Reads up to len bytes from pos (or the current position, for -1);
  // returns the count, 0 at the end of the cell, -1 when the cell is gone
  // or pos is below -1.
  int dataRead(int pos, void* buf, int len) override;
  // Writes len bytes at pos (or the current position, for -1), growing the
  // cell; a refused write adds 1 to `failure` and keeps the position.
  void dataWrite(int pos, const void* buf, int len) override;
  // A positive limit makes the cell at least limit bytes long.
  void dataCommit(int limit) override;
  // Forgets the direct mapping (mapStart none, dataSize 0).
  void resetFileMapping() override;
  // The cell's size, also when it is not mapped; -1 when it is gone.
  int fileSize() override;

  // The current position; positions are 64-bit, as a channel's are, but
  // a cell ends below 2 GiB: from beyond that reads deliver nothing and
  // writes fail.
  int64_t position() const { return position_; }
  void setPosition(int64_t pos) { position_ = pos; }
  // The cell's size in bytes, or -1 when the cell is gone: its row or
  // storage (cellExists), or its column (a view deleted from the storage
  // keeps its rows, without columns).
  int64_t cellSize() const;
  // False once the row or the storage is gone.
  bool cellExists() const;

  // A test asked before every transfer: false means the cell's storage
  // was closed, so that the cell no longer exists for the script.
  void setLiveness(std::function<bool()> alive) { alive_ = std::move(alive); }

  // The channel this strategy serves, and its interpreter; the destructor
  // unregisters a channel still set.
  Tcl_Channel channel = nullptr;
  Tcl_Interp* interp = nullptr;
  int validMask = 0;
  int watchMask = 0;
  // The pending readiness notice of the channel while it is watched.
  Tcl_TimerToken readyTimer = nullptr;

 private:
  c4_CellRef cell() const { return view_.cell(row_, prop_); }
  // Offers the cell as this strategy's mapping when it lies whole and
  // unchanged in the storage's mapping.
  void mapDirectly();
  // Writes len bytes at pos; false when the engine refused them.
  bool writeAt(int64_t pos, const void* buf, int len);

  c4_StorageRoot storage_;
  c4_ViewHandle view_;
  c4_Prop prop_;
  int row_;
  int64_t position_;
  std::function<bool()> alive_;
};

#endif
