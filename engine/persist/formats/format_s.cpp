// c4_FormatS: strings stored with their NUL, empty strings as no bytes.

#include "persist/formats/format_s.h"

#include <cstring>

#include "core/value_batch.h"

namespace {

// Returned for an empty cell, so readers get "" with a length of 1.
const char kEmptyText[1] = {'\0'};

}  // namespace

// Stored bytes include the NUL, so "ab" stored as 3 bytes reports 2. An empty cell stores nothing
// and reports 0.
int c4_FormatS::valueSize(int row) {
  const int stored = c4_FormatB::valueSize(row);
  return stored > 0 ? stored - 1 : 0;
}

const void* c4_FormatS::getItem(int row, int& length) {
  const void* stored = c4_FormatB::getItem(row, length);
  if (length == 0) {
    length = 1;
    return kEmptyText;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(stored);
  // A value that already ends in a NUL is returned as stored, and its length counts the NUL.
  if (bytes[length - 1] == 0) return stored;
  // Two buffers are used in turn, so the copy from one call stays valid through the next call. A
  // third call overwrites the first.
  c4_ByteBuf& copy = terminated_[nextTerminated_];
  nextTerminated_ ^= 1;
  uint8_t* out = copy.setBuffer(length + 1);
  std::memcpy(out, bytes, static_cast<size_t>(length));
  out[length] = 0;
  length += 1;
  return out;
}

// The bytes to store for a text value: none for the empty text (a lone
// NUL, or no bytes), else the text ending in a NUL.
c4_ByteBuf c4_FormatS::storedForm(const c4_ByteBuf& text) {
  const int n = text.size();
  if (n <= 1) return c4_ByteBuf();
  // Example: the 3 bytes "ab" plus NUL are stored as they are, while the 2 bytes "ab" become 3
  // with a NUL appended.
  if (text.data()[n - 1] == 0) return text;
  c4_ByteBuf terminated;
  uint8_t* out = terminated.setBuffer(n + 1);
  std::memcpy(out, text.data(), static_cast<size_t>(n));
  out[n] = 0;
  return terminated;
}

bool c4_FormatS::inStoredForm(const c4_ValueBatch& batch) {
  for (int run = 0; run < batch.runCount(); ++run) {
    const c4_ByteBuf value = batch.value(run);
    // A value of size 1, or one lacking a final NUL, would be changed by storedForm, so either
    // makes insertBatch convert the whole batch.
    if (value.size() == 1 ||
        (value.size() > 1 && value.data()[value.size() - 1] != 0))
      return false;
  }
  return true;
}

int64_t c4_FormatS::storedSize(const c4_ByteBuf& text) {
  const int n = text.size();
  if (n <= 1) return 0;
  // Must agree with the size of storedForm: 0 for n <= 1, n when the NUL is present, and n + 1
  // otherwise. int64_t keeps n + 1 from overflowing int.
  return text.data()[n - 1] == 0 ? n : int64_t{n} + 1;
}

bool c4_FormatS::canSetItem(int row, const c4_ByteBuf& bytes) {
  // The check uses the stored size with the NUL included, so it judges the bytes setItem will
  // actually write.
  return fitsValue(row, storedSize(bytes));
}

bool c4_FormatS::canInsertValues(const c4_ByteBuf& bytes, int count) {
  return fitsValues(storedSize(bytes), count);
}

void c4_FormatS::setItem(int row, const c4_ByteBuf& bytes) {
  c4_FormatB::setItem(row, storedForm(bytes));
}

void c4_FormatS::insertValues(int row, const c4_ByteBuf& bytes, int count) {
  c4_FormatB::insertValues(row, storedForm(bytes), count);
}

void c4_FormatS::insertBatch(int row, const c4_ValueBatch& batch) {
  // A batch already in stored form is passed on unchanged, with no copy of its values.
  if (inStoredForm(batch)) {
    c4_FormatB::insertBatch(row, batch);
    return;
  }
  c4_ValueBatch stored;
  // Each run keeps its row count, and only its value is converted.
  for (int run = 0; run < batch.runCount(); ++run)
    stored.add(storedForm(batch.value(run)), batch.count(run));
  c4_FormatB::insertBatch(row, stored);
}
