// DatafileImage: builds the bytes of a datafile (or of a file that holds
// one) by hand, for tests that feed readers exact byte layouts.
//
// Positions are relative to the datafile's header, which lies `origin`
// bytes into the image (bytes before it belong to a host file). Writing
// past the end grows the image with zero bytes, as writing past the end of
// a file does.

#ifndef DORVANE_TESTING_DATAFILE_IMAGE_H_
#define DORVANE_TESTING_DATAFILE_IMAGE_H_

#include <cstdint>
#include <vector>

class DatafileImage {
 public:
  // An image whose datafile starts after the given host bytes.
  explicit DatafileImage(std::vector<uint8_t> host = {});

  // The datafile of a new storage v[a:I] with one row a = 5 after its
  // first commit: 45 bytes, header at 0, structure section of 11 bytes at
  // 18, back-pointer at 29, root record at 37.
  static std::vector<uint8_t> example45();

  DatafileImage& put(int pos, const std::vector<uint8_t>& bytes);
  // A header ("JL", or "LJ" when bigEndian) with 0x1A and the length.
  DatafileImage& header(int pos, uint32_t length, bool bigEndian = false);
  // An extension header with 0x0A and the region's length.
  DatafileImage& extension(int pos, uint32_t length);
  // A legacy header whose structure stream lies at rootPos.
  DatafileImage& legacyHeader(int pos, int32_t rootPos);
  DatafileImage& backPointer(int pos);
  DatafileImage& root(int pos, int32_t size, int32_t structurePos);

  int origin() const { return origin_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  int origin_;
  std::vector<uint8_t> bytes_;
};

// The bytes of a followed by those of b.
std::vector<uint8_t> Concat(std::vector<uint8_t> a,
                            const std::vector<uint8_t>& b);

#endif  // DORVANE_TESTING_DATAFILE_IMAGE_H_
