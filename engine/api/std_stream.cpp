// c4_Stream adapters over the standard library's streams.

#include "api/std_stream.h"

namespace dorvane {
namespace internal {

bool OutputStream::write(const void* buf, int len) {
  if (len < 0) return false;
  out_.write(static_cast<const char*>(buf), len);
  return static_cast<bool>(out_);
}

int InputStream::read(void* buf, int len) {
  if (len <= 0 || !in_) return 0;
  in_.read(static_cast<char*>(buf), len);
  return static_cast<int>(in_.gcount());
}

}  // namespace internal
}  // namespace dorvane
