// Hand-built datafile images for tests (see datafile_image.h).

#include "testing/datafile_image.h"

#include <cstddef>
#include <utility>

#include "persist/records/end_record.h"
#include "persist/records/header.h"

namespace {

// Takes exactly the eight bytes that a header or end record occupies; the pointer must reach that
// many.
std::vector<uint8_t> record(const uint8_t* bytes) {
  return std::vector<uint8_t>(bytes, bytes + 8);
}

}  // namespace

// origin_ is read from host before host is moved into bytes_, which relies on origin_ being
// declared first.
DatafileImage::DatafileImage(std::vector<uint8_t> host)
    : origin_(int(host.size())), bytes_(std::move(host)) {}

// Only the datafile's bytes, with no host; Concat can put host bytes in front.
std::vector<uint8_t> DatafileImage::example45() {
  return {
      0x4A, 0x4C, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x2D,  // header
      0x05, 0x00, 0x00, 0x00, 0x00, 0x00,              // column of a
      0x80, 0x81, 0x86, 0x88,                          // subview column of v
      0x80, 0x86, 0x76, 0x5B, 0x61, 0x3A, 0x49, 0x5D,  // structure section
      0x81, 0x84, 0x8E,                                //
      0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1D,  // back-pointer
      0x80, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x12,  // root record
  };
}

DatafileImage& DatafileImage::put(int pos, const std::vector<uint8_t>& bytes) {
  // Positions are shifted by origin_: with a 100-byte host, three bytes put at 8 go to image bytes
  // 108 to 110, and a shorter image first grows to 111.
  const size_t at = size_t(origin_ + pos);
  if (bytes_.size() < at + bytes.size()) bytes_.resize(at + bytes.size());
  // Existing bytes are overwritten, not shifted.
  for (size_t i = 0; i < bytes.size(); ++i) bytes_[at + i] = bytes[i];
  return *this;
}

DatafileImage& DatafileImage::header(int pos, uint32_t length, bool bigEndian) {
  return put(pos, record(c4_Header::make(bigEndian, length).bytes()));
}

DatafileImage& DatafileImage::extension(int pos, uint32_t length) {
  // false is passed where header passes bigEndian, so an extension is never built the other way
  // round.
  return put(pos, record(c4_Header::makeExtension(false, length).bytes()));
}

DatafileImage& DatafileImage::legacyHeader(int pos, int32_t rootPos) {
  // The root position follows the four leading bytes low byte first: rootPos 300 gives 0x2C, 0x01,
  // 0x00, 0x00.
  const uint32_t p = uint32_t(rootPos);
  return put(pos, {0x4A, 0x4C, 0x1A, 0x80, uint8_t(p), uint8_t(p >> 8),
                   uint8_t(p >> 16), uint8_t(p >> 24)});
}

DatafileImage& DatafileImage::backPointer(int pos) {
  // The record is built from its own position, which is relative to the datafile's header, not to
  // the image's start.
  return put(pos, record(c4_EndRecord::backPointer(pos).bytes()));
}

DatafileImage& DatafileImage::root(int pos, int32_t size,
                                   int32_t structurePos) {
  return put(pos, record(c4_EndRecord::root(size, structurePos).bytes()));
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a,
                            const std::vector<uint8_t>& b) {
  // a is taken by value, so the caller's vector is untouched and the result grows in the copy.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
