// Case-insensitive text comparison bounded by NUL and by length.

#include "core/text_compare.h"

int c4_compareNoCase(const char* a, int lengthA, const char* b, int lengthB) {
  for (int i = 0;; ++i) {
    const unsigned char ca = i < lengthA ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char cb = i < lengthB ? static_cast<unsigned char>(b[i]) : 0;
    const int d = c4_lowerAscii(ca) - c4_lowerAscii(cb);
    if (d != 0 || ca == 0) return d;
  }
}
