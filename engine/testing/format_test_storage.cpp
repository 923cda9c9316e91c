// FormatTestStorage and cell helpers (see format_test_storage.h).

#include "testing/format_test_storage.h"

#include <cstring>

#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/value_types.h"
#include "core/varint.h"

// The home is created here and handed to the root sequence, so this class never deletes it; the
// destructor only releases the root.
FormatTestStorage::FormatTestStorage(std::vector<uint8_t> image)
    : home_(new FormatTestHome(std::move(image))),
      root_(new c4_HandlerSeq(home_)) {
  root_->defineRoot();
  // This is the single reference this storage holds on the root, given up by release() in the
  // destructor.
  root_->addRef();
}

FormatTestStorage::~FormatTestStorage() { root_->release(); }

void FormatTestStorage::setLayout(const char* fieldList) {
  root_->applyLayout(c4_FieldDef::parseRoot(fieldList));
}

// The view lives in row 0 of the root's column for that view property; ensureColumn supplies the
// column index.
c4_HandlerSeq& FormatTestStorage::view(const char* name) {
  const int column = root_->ensureColumn(c4_ViewProp(name));
  return *root_->subviewAt(column, 0);
}

std::vector<uint8_t> FormatTestStorage::commit(bool serial) {
  // Each commit uses a fresh walk, so the pass flags start over; its results are copied out before
  // the walk goes out of scope.
  FormatTestWalk walk(*home_, serial);
  // The structure bytes are kept so that reopen can load this exact commit later.
  structure_ = walk.commitRoot(*root_);
  agreed_ = walk.passesAgreed();
  written_ = walk.columnsWritten();
  return structure_;
}

bool FormatTestStorage::load(const std::vector<uint8_t>& structure) {
  // The cursor reads the structure numbers, and the column positions in them refer to this
  // storage's home image.
  c4_VarintReader cursor(structure.data(), int(structure.size()));
  return root_->loadStructure(cursor, true);
}

std::unique_ptr<FormatTestStorage> FormatTestStorage::reopen(bool* loaded) {
  // The new storage gets its own vector of the image bytes, so writes to either image do not reach
  // the other.
  auto copy = std::make_unique<FormatTestStorage>(home_->bytes());
  const bool ok = copy->load(structure_);
  if (loaded != nullptr) *loaded = ok;
  return copy;
}

// --- Cell helpers ---

namespace {

template <typename T>
c4_ByteBuf valueOf(T value) {
  // The buffer holds the value's raw bytes in host order: 8 for int64_t and double, 4 for float.
  return c4_ByteBuf(&value, sizeof value, true);
}

template <typename T>
T readValue(c4_Sequence& seq, int row, const c4_Prop& prop) {
  c4_ByteBuf buf;
  T value{};
  // A missing cell, or one shorter than T, leaves the zero from value-initialisation; a float read
  // of a 2-byte cell gives 0.0f rather than reading past the buffer.
  if (seq.readCell(row, prop.propId(), buf) && buf.size() >= int(sizeof value))
    std::memcpy(&value, buf.data(), sizeof value);
  return value;
}

}  // namespace

c4_ByteBuf longValue(int64_t value) { return valueOf(value); }
c4_ByteBuf doubleValue(double value) { return valueOf(value); }
c4_ByteBuf floatValue(float value) { return valueOf(value); }

c4_ByteBuf bytesValue(const std::string& bytes) {
  return c4_ByteBuf(bytes.data(), int(bytes.size()), true);
}

int64_t readLong(c4_Sequence& seq, int row, const c4_Prop& prop) {
  return readValue<int64_t>(seq, row, prop);
}

double readDouble(c4_Sequence& seq, int row, const c4_Prop& prop) {
  return readValue<double>(seq, row, prop);
}

float readFloat(c4_Sequence& seq, int row, const c4_Prop& prop) {
  return readValue<float>(seq, row, prop);
}

std::string readBytes(c4_Sequence& seq, int row, const c4_Prop& prop) {
  c4_ByteBuf buf;
  // A missing cell and an empty bytes value both come back as "".
  if (!seq.readCell(row, prop.propId(), buf)) return "";
  return std::string(reinterpret_cast<const char*>(buf.data()),
                     size_t(buf.size()));
}

c4_HandlerSeq* readSubview(c4_Sequence& seq, int row, const c4_Prop& prop) {
  c4_ByteBuf buf;
  if (!seq.readCell(row, prop.propId(), buf)) return nullptr;
  // The cell buffer carries the subview's sequence, and the cast takes it to be a c4_HandlerSeq.
  return static_cast<c4_HandlerSeq*>(c4_ValueTypes::subviewOf(buf));
}
