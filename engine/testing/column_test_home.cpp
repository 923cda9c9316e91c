// Test support for columns (see column_test_home.h).

#include "testing/column_test_home.h"

#include <algorithm>
#include <cstring>

#include "core/byte_buf.h"
#include "core/column_data.h"

ColumnTestStrategy::ColumnTestStrategy(std::vector<uint8_t> image, bool mapped)
    : image_(std::move(image)) {
  if (mapped) setMappedRegion(image_.data(), int(image_.size()));
}

int ColumnTestStrategy::dataRead(int pos, void* buf, int len) {
  ++readCalls;
  // baseOffset shifts datafile positions into the image; a position exactly at the image's end
  // reads 0 bytes, while one before 0 or past the end gives -1.
  const int64_t at = int64_t(pos) + baseOffset;
  if (at < 0 || at > int64_t(image_.size())) return -1;
  // Reads are cut short at the image's end: pos 90 asking 20 bytes of a 100-byte image with
  // baseOffset 0 copies 10.
  const int n = int(std::min<int64_t>(len, int64_t(image_.size()) - at));
  if (n > 0) std::memcpy(buf, image_.data() + at, n);
  return n;
}

void ColumnTestStrategy::dataWrite(int pos, const void* buf, int len) {
  // Once failAfterWrites writes have been recorded, each further write only raises failure, so
  // writeLengths never grows past that count.
  if (failAfterWrites >= 0 && int(writeLengths.size()) >= failAfterWrites) {
    ++failure;
    return;
  }
  writeLengths.push_back(len);
  const uint8_t* bytes = static_cast<const uint8_t*>(buf);
  // Bytes land in the written map and never in image_, so a mapped image stays as it was.
  for (int i = 0; i < len; ++i) written[pos + i] = bytes[i];
}

int ColumnTestHome::lookupAside(int id) {
  const auto it = aside.find(id);
  // Ids without a record give base 0.
  return it != aside.end() ? it->second.base : 0;
}

void ColumnTestHome::applyAside(int id, c4_ColumnData& column) {
  const auto it = aside.find(id);
  if (it == aside.end()) return;
  const std::vector<uint8_t>& content = it->second.content;
  // The record's content replaces the whole column: everything loaded is removed before its bytes
  // are inserted and written.
  column.removeBytes(0, column.columnSize());
  column.insertBytes(0, int(content.size()), false);
  column.writeRange(0, c4_ByteBuf(content.data(), int(content.size())));
}

std::vector<uint8_t> ColumnTestPattern(int size) {
  std::vector<uint8_t> bytes(size);
  // The i / 251 term breaks the 256-byte repetition of i * 7: byte 256 is 1, not 0 like byte 0.
  for (int i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 251);
  return bytes;
}
