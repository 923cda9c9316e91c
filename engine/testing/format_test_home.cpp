// Test support for type formats (see format_test_home.h).

#include "testing/format_test_home.h"

#include "core/column_location.h"
#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/varint.h"

namespace {

// Images shorter than eight bytes are padded with zeros so at least a header's worth of bytes
// exists; longer ones are kept as they are.
std::vector<uint8_t> withHeader(std::vector<uint8_t> image) {
  if (image.size() < 8) image.resize(8);
  return image;
}

// Room is made at the column's current end, then filled with the bytes.
void appendBytes(c4_ColumnData& column, const uint8_t* bytes, int n) {
  const int at = column.columnSize();
  column.insertBytes(at, n, false);
  column.writeRange(at, c4_ByteBuf(bytes, n));
}

}  // namespace

// --- FormatTestHome ---

FormatTestHome::FormatTestHome(std::vector<uint8_t> image)
    : strategy_(withHeader(std::move(image))) {}

// Reading restarts at the stream's start and an earlier decode failure is forgotten.
void FormatTestHome::setLegacyStream(std::vector<uint8_t> bytes) {
  legacy_ = std::move(bytes);
  legacyAt_ = 0;
  legacyFailed_ = false;
}

int32_t FormatTestHome::fetchOldValue() {
  // After one failed decode every fetch returns 0 without reading, so a truncated stream reads as
  // zeros from there on.
  if (legacyFailed_) return 0;
  int32_t value = 0;
  int used = 0;
  const int avail = int(legacy_.size()) - legacyAt_;
  if (c4_Varint::decode(legacy_.data() + legacyAt_, avail, &value, &used) !=
      c4_Varint::kOk) {
    legacyFailed_ = true;
    return 0;
  }
  legacyAt_ += used;
  return value;
}

bool FormatTestHome::fetchOldLocation(c4_ColumnData& column) {
  c4_ColumnLocation location;
  // A size of 0 has no position in the stream; the location is re-encoded and read back so the
  // column parses the same form as from a structure stream.
  location.size = fetchOldValue();
  if (location.size > 0) location.position = fetchOldValue();
  uint8_t encoded[2 * c4_Varint::kMaxBytes];
  c4_VarintReader cursor(encoded, location.encode(encoded));
  return column.readLocation(cursor);
}

// --- FormatTestWalk ---

FormatTestWalk::FormatTestWalk(FormatTestHome& home, bool serial)
    : home_(home), serial_(serial) {}

void FormatTestWalk::storeValue(int32_t n) {
  // With no walk column, as in the second pass, values are dropped.
  if (column_ == nullptr) return;
  uint8_t encoded[c4_Varint::kMaxBytes];
  appendBytes(*column_, encoded, c4_Varint::encode(n, encoded));
}

c4_ColumnData* FormatTestWalk::setWalkColumn(c4_ColumnData* column) {
  c4_ColumnData* previous = column_;
  column_ = column;
  return previous;
}

bool FormatTestWalk::commitColumn(c4_ColumnData& column) {
  // In serial mode every column counts as changed and is written, dirty or not.
  const bool changed = column.isDirty() || serial_;
  const int size = column.columnSize();
  storeValue(size);
  // An empty column stores its size alone, with no position, matching StructureBytes::loc.
  if (size == 0) return changed;
  int position = column.filePosition();
  // The first pass plans: changed columns get consecutive space from the file's end, others keep
  // filePosition. With a 45-byte file, changed columns of 6 and 4 bytes get 45 and 51, and next_
  // ends at 55.
  if (firstPass_) {
    if (changed) {
      position = next_;
      next_ += size;
    }
    positions_.emplace_back(position, size);
  } else {
    // The second pass replays the plan in order; a missing entry or a different size clears
    // agreed_ and leaves that column unwritten.
    if (readIndex_ >= positions_.size() ||
        positions_[readIndex_].second != size) {
      agreed_ = false;
      return changed;
    }
    position = positions_[readIndex_++].first;
    if (changed) {
      // Bytes reach the image only here; outside serial mode the column also takes its new
      // location, in serial mode it keeps the old one.
      column.saveTo(home_.image(), position);
      ++written_;
      if (!serial_) column.setLocation(position, size);
    }
  }
  storeValue(position);
  return changed;
}

void FormatTestWalk::commitSequence(c4_HandlerSeq& seq, bool withDescription) {
  // Each sequence begins with a 0, then optionally the description's length and text, then the row
  // count.
  storeValue(0);
  if (withDescription) {
    const char* text = seq.structureText();
    const std::string description = text != nullptr ? text : "";
    storeValue(int32_t(description.size()));
    if (column_ != nullptr && !description.empty()) {
      appendBytes(*column_,
                  reinterpret_cast<const uint8_t*>(description.data()),
                  int(description.size()));
    }
  }
  const int rows = seq.rowCount();
  storeValue(rows);
  // With no rows no handler is walked, so no column entries follow.
  if (rows == 0) return;
  for (int c = 0; c < seq.fieldCount(); ++c) seq.handlerAt(c)->commitTo(*this);
}

std::vector<uint8_t> FormatTestWalk::commit(c4_HandlerSeq& seq,
                                            bool withDescription) {
  // Both passes need the same starting state; new space is planned from the image's current end.
  next_ = home_.image().fileSize();
  positions_.clear();
  readIndex_ = 0;
  written_ = 0;
  // The structure stream is built only in the first pass, into a column with no home; the second
  // pass has no walk column and only writes column bytes to the image.
  c4_ColumnData structure(nullptr);
  firstPass_ = true;
  setWalkColumn(&structure);
  commitSequence(seq, withDescription);
  setWalkColumn(nullptr);
  firstPass_ = false;
  commitSequence(seq, withDescription);
  // Fewer columns in the second pass than planned also counts as disagreement.
  if (readIndex_ != positions_.size()) agreed_ = false;
  return ColumnBytes(structure);
}

std::vector<uint8_t> FormatTestWalk::commitRoot(c4_HandlerSeq& root) {
  return commit(root, true);
}

std::vector<uint8_t> FormatTestWalk::commitTable(c4_HandlerSeq& table) {
  return commit(table, false);
}

// --- StructureBytes ---

StructureBytes& StructureBytes::num(int32_t value) {
  uint8_t encoded[c4_Varint::kMaxBytes];
  const int n = c4_Varint::encode(value, encoded);
  bytes_.insert(bytes_.end(), encoded, encoded + n);
  return *this;
}

// Same form that fetchOldLocation reads: the size, then a position only when the size is above 0.
StructureBytes& StructureBytes::loc(int32_t size, int32_t position) {
  num(size);
  if (size > 0) num(position);
  return *this;
}

StructureBytes& StructureBytes::text(const std::string& text) {
  // A length varint then the raw characters, the form commitSequence gives descriptions.
  num(int32_t(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

StructureBytes& StructureBytes::raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<uint8_t> ColumnBytes(c4_ColumnData& column) {
  const int size = column.columnSize();
  c4_ByteBuf buffer;
  const uint8_t* bytes = column.readRange(0, size, buffer);
  // A null range yields an empty vector.
  if (bytes == nullptr) return {};
  return std::vector<uint8_t>(bytes, bytes + size);
}
