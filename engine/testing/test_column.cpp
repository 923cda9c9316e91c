// TestColumn: vector-backed column with a shared scratch buffer.

#include "testing/test_column.h"

#include <cstring>

namespace {

std::vector<uint8_t> bytesOf(const c4_ByteBuf& buf) {
  return std::vector<uint8_t>(buf.data(), buf.data() + buf.size());
}

}  // namespace

int TestColumn::valueSize(int row) {
  return static_cast<int>(values_[static_cast<size_t>(row)].size());
}

const void* TestColumn::getItem(int row, int& length) {
  const std::vector<uint8_t>& value = values_[static_cast<size_t>(row)];
  length = static_cast<int>(value.size());
  // Values longer than 8 bytes are returned in place and stay valid until their row changes;
  // shorter ones are copied into scratch_, which the next call overwrites.
  if (value.size() > sizeof scratch_) return value.data();
  if (!value.empty()) std::memcpy(scratch_, value.data(), value.size());
  return scratch_;
}

void TestColumn::setItem(int row, const c4_ByteBuf& bytes) {
  // Counts every call, including one that stores a value equal to the old one.
  ++setItemCalls_;
  values_[static_cast<size_t>(row)] = bytesOf(bytes);
}

void TestColumn::insertValues(int row, const c4_ByteBuf& bytes, int count) {
  ++insertCalls_;
  // Inserts count copies of the same value before row; a count of 0 changes nothing, but the call
  // is still counted.
  values_.insert(values_.begin() + row, static_cast<size_t>(count),
                 bytesOf(bytes));
}

// Removals are not counted.
void TestColumn::removeValues(int row, int count) {
  values_.erase(values_.begin() + row, values_.begin() + row + count);
}
