// The commit-aside log in its aside storage (see aside_log.h).

#include "persist/aside/aside_log.h"

#include <utility>
#include <vector>

#include "core/cell_ref.h"
#include "core/column_data.h"
#include "core/column_location.h"
#include "core/handler_seq.h"
#include "core/strategy.h"
#include "persist/aside/aside_replay.h"
#include "persist/persist.h"

// records() passes this layout to getAs on every call, so the view is defined in the aside storage
// on first use.
const char c4_AsideLog::kLayout[] = "_C[_O:I,_D[_K:I,_R:I,_B:B]]";

c4_AsideLog::c4_AsideLog(c4_Persist* owner, const c4_StorageRoot& asideStorage)
    : owner_(owner),
      storage_(asideStorage),
      target_(asideStorage.persist()),
      offset_("_O"),
      diff_("_D"),
      skip_("_K"),
      resize_("_R"),
      bytes_("_B") {
  // Registering with the aside storage's persistence object lets it call follow() when it rolls
  // back; the call to records() then defines the log's view if the storage lacks it.
  if (target_ != nullptr) target_->addAsideUser(this);
  records();
}

c4_AsideLog::~c4_AsideLog() {
  // Unregistering keeps the aside storage from telling a destroyed log about a later rollback.
  if (target_ != nullptr) target_->removeAsideUser(this);
}

void c4_AsideLog::follow(c4_HandlerSeq* root) {
  // records() looks the view up in storage_ on each call, so every later read and write goes to
  // the new root.
  storage_ = c4_StorageRoot(c4_ViewHandle(root));
}

c4_ViewHandle c4_AsideLog::records() const { return storage_.getAs(kLayout); }

// --- Records ---

int c4_AsideLog::recordCount() const { return records().rowCount(); }

int c4_AsideLog::newDiffId() {
  c4_ViewHandle view = records();
  // The new id is the old count. For example, with 3 records the id is 3 and the view grows to 4
  // rows.
  const int id = view.rowCount();
  return view.setRowCount(id + 1) ? id : -1;
}

void c4_AsideLog::dropFrom(int id) {
  c4_ViewHandle view = records();
  // Ids outside the records change nothing. For example, dropFrom(5) on 5 records keeps all of
  // them.
  if (id >= 0 && id < view.rowCount()) view.setRowCount(id);
}

bool c4_AsideLog::storeBytes(int id, const c4_ByteBuf& bytes, int32_t base) {
  if (!holds(id)) return false;
  const c4_ViewHandle view = records();
  c4_ViewHandle rows = view.cell(id, diff_).asView();
  // Clearing to zero rows before adding one drops any earlier rows. The record then has the single
  // whole-content form, which c4_AsideReplay treats as replacing every byte.
  if (!rows.setRowCount(0) || !rows.setRowCount(1)) return false;
  return rows.cell(0, skip_).setInt(0) && rows.cell(0, resize_).setInt(0) &&
         rows.cell(0, bytes_).setBytes(bytes) &&
         view.cell(id, offset_).setInt(base);
}

bool c4_AsideLog::storeDiff(int id, c4_ColumnData& column, int32_t base) {
  c4_ByteBuf scratch;
  // scratch lives until storeBytes returns, so data stays usable even if it points into scratch.
  const uint8_t* data = column.readRange(0, column.columnSize(), scratch);
  if (data == nullptr) return false;
  return storeBytes(id, c4_ByteBuf(data, column.columnSize()), base);
}

bool c4_AsideLog::holds(int id) const { return id >= 0 && id < recordCount(); }

int32_t c4_AsideLog::basePosition(int id) const {
  return holds(id) ? records().cell(id, offset_).asInt() : 0;
}

// --- Rebuilding columns ---

bool c4_AsideLog::applyDiff(int id, c4_ColumnData& column,
                            c4_Strategy& strategy, int32_t dataEnd) const {
  if (!holds(id)) return false;
  const c4_ViewHandle view = records();
  const c4_ViewHandle rows = view.cell(id, diff_).asView();
  // The rows are copied into steps so that c4_AsideReplay can check them all before any byte of
  // the column changes.
  std::vector<c4_AsideStep> steps(size_t(rows.rowCount()));
  for (int r = 0; r < rows.rowCount(); ++r) {
    steps[size_t(r)].skip = rows.cell(r, skip_).asInt();
    steps[size_t(r)].resize = rows.cell(r, resize_).asInt();
    steps[size_t(r)].bytes = rows.cell(r, bytes_).asBytes();
  }
  const int32_t size = column.columnSize();
  const c4_AsideReplay replay(std::move(steps), size);
  if (!replay.isValid()) return false;
  // A record that replaces every byte never reads the datafile, so it does not depend on _O.
  if (!replay.replacesAll() && !readBase(view.cell(id, offset_).asInt(), size,
                                         column, strategy, dataEnd)) {
    return false;
  }
  return replay.applyTo(column);
}

// Base 0 stands for no bytes in the datafile: the column starts as zeros.
// Any other base must name a range of the datafile.
bool c4_AsideLog::readBase(int32_t base, int32_t size, c4_ColumnData& column,
                           c4_Strategy& strategy, int32_t dataEnd) const {
  // A zero size has nothing to read, so it succeeds for any base.
  if (base == 0 || size == 0) return true;
  const c4_ColumnLocation location{size, base};
  if (!location.liesWithin(dataEnd)) return false;
  c4_ByteBuf bytes;
  uint8_t* buffer = bytes.setBuffer(size);
  const uint8_t* mapped = strategy.mappedRange(base, size);
  // A mapped range is used in place. Otherwise a short read, for example 10 of 16 bytes, fails the
  // load.
  if (mapped == nullptr && strategy.dataRead(base, buffer, size) != size)
    return false;
  return column.writeRange(
      0, mapped != nullptr ? c4_ByteBuf(mapped, size) : bytes);
}

bool c4_AsideLog::latestStructure(c4_ByteBuf& bytes, int32_t* base) const {
  const c4_ViewHandle view = records();
  // The structure is taken from the latest record only. With 4 records, last is 3, and an empty
  // log gives -1.
  const int last = view.rowCount() - 1;
  if (last < 0) return false;
  const c4_ViewHandle rows = view.cell(last, diff_).asView();
  if (rows.rowCount() == 0) return false;
  // Only the first row is read, which assumes the whole-content form that storeBytes writes.
  bytes = rows.cell(0, bytes_).asBytes();
  *base = view.cell(last, offset_).asInt();
  return true;
}
