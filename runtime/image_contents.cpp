// The bytes of one image file, plain or inflated; see image_contents.h.

#include "runtime/image_contents.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

// The old pieces are dropped first, so a failed load leaves nothing to read. Contents count as
// plain when the stored length equals size; otherwise they are inflated.
bool ImageContents::load(const c4_CellRef& cell, int64_t size, bool borrow) {
  pieces_.clear();
  starts_.clear();
  size_ = size;
  // Sizes beyond INT_MAX are refused because reads and the inflate buffer use int lengths.
  if (size < 0 || size > INT_MAX) return false;
  return cell.size() == size ? loadPlain(cell, borrow) : inflate(cell);
}

bool ImageContents::loadPlain(const c4_CellRef& cell, bool borrow) {
  if (!borrow) {
    c4_ByteBuf whole = cell.asBytes();
    if (whole.size() != size_) return false;
    starts_.push_back(0);
    pieces_.push_back(std::move(whole));
    return true;
  }
  int64_t offset = 0;
  while (offset < size_) {
    // Each call gives the piece that starts at offset. An empty piece ends the loop as a failure,
    // so a value shorter than size_ cannot be loaded.
    c4_ByteBuf piece = cell.access(int(offset), 0, true);
    if (piece.size() <= 0) return false;
    starts_.push_back(offset);
    offset += piece.size();
    pieces_.push_back(std::move(piece));
  }
  return offset == size_;
}

bool ImageContents::inflate(const c4_CellRef& cell) {
  const c4_ByteBuf stored = cell.asBytes();
  c4_ByteBuf output;
  // The output buffer holds exactly size_ bytes. Inflation must end the stream and fill the buffer
  // completely, so data that inflates too short or too long fails.
  uint8_t* out = output.setBuffer(int(size_));
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(stored.data());
  stream.avail_in = uInt(stored.size());
  stream.next_out = out;
  stream.avail_out = uInt(size_);
  const int status = ::inflate(&stream, Z_FINISH);
  const bool complete =
      status == Z_STREAM_END && stream.total_out == uLong(size_);
  inflateEnd(&stream);
  if (!complete) return false;
  starts_.push_back(0);
  pieces_.push_back(std::move(output));
  return true;
}

int ImageContents::read(int64_t position, uint8_t* buffer, int length) const {
  int done = 0;
  // upper_bound finds the first piece that starts after position, so the piece before it holds
  // position. Example: with starts {0, 4096} and position 5000, index becomes 1 and within 904.
  auto next = std::upper_bound(starts_.begin(), starts_.end(), position);
  size_t index = size_t(next - starts_.begin());
  if (index == 0) return 0;
  --index;
  while (done < length && index < pieces_.size()) {
    const c4_ByteBuf& piece = pieces_[index];
    const int64_t within = position + done - starts_[index];
    const int64_t count =
        std::min<int64_t>(piece.size() - within, length - done);
    if (count > 0) {
      std::memcpy(buffer + done, piece.data() + within, size_t(count));
      done += int(count);
    }
    ++index;
  }
  return done;
}

std::vector<uint8_t> ImageContents::copy() const {
  std::vector<uint8_t> bytes(static_cast<size_t>(size_));
  if (size_ > 0) read(0, bytes.data(), int(size_));
  return bytes;
}
