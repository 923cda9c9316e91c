// c4_Stream adapters over the standard library's streams, through which
// Storage::saveTo and Storage::loadFrom move whole datafiles.

#ifndef DORVANE_API_STD_STREAM_H_
#define DORVANE_API_STD_STREAM_H_

#include <istream>
#include <ostream>

#include "core/stream.h"

namespace dorvane {
namespace internal {

// Writes to an std::ostream; reading gives nothing.
class OutputStream : public c4_Stream {
 public:
  explicit OutputStream(std::ostream& out) : out_(out) {}
  int read(void*, int) override { return 0; }
  bool write(const void* buf, int len) override;

 private:
  std::ostream& out_;
};

// Reads from an std::istream; writing fails.
class InputStream : public c4_Stream {
 public:
  explicit InputStream(std::istream& in) : in_(in) {}
  int read(void* buf, int len) override;
  bool write(const void*, int) override { return false; }

 private:
  std::istream& in_;
};

}  // namespace internal
}  // namespace dorvane

#endif  // DORVANE_API_STD_STREAM_H_
