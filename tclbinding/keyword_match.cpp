// Keyword matching; see keyword_match.h.

#include "tclbinding/keyword_match.h"

#include "core/text_compare.h"

namespace {

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

// Whether n bytes at a and b are equal ignoring ASCII letter case.
bool EqualNoCase(const unsigned char* a, const unsigned char* b, int n) {
  for (int i = 0; i < n; ++i)
    if (c4_lowerAscii(a[i]) != c4_lowerAscii(b[i])) return false;
  return true;
}

}  // namespace

// Candidates are the first position and every later one whose byte is the
// keyword's first byte (in either case) right after a byte that ends no
// word; each is compared with the whole keyword. The scan never passes the
// last position at which the keyword still fits.
bool DvMatchKeyword(const char* textBytes, int textLength,
                    const char* keywordBytes, int keywordLength) {
  if (keywordLength <= 0) return true;
  const auto* text = reinterpret_cast<const unsigned char*>(textBytes);
  const auto* keyword = reinterpret_cast<const unsigned char*>(keywordBytes);
  const int last = textLength - keywordLength;
  const unsigned char lead = c4_lowerAscii(keyword[0]);
  for (int pos = 0; pos <= last;) {
    if (EqualNoCase(text + pos, keyword, keywordLength)) return true;
    ++pos;
    while (pos <= last &&
           (c4_lowerAscii(text[pos]) != lead || IsAsciiAlnum(text[pos - 1])))
      ++pos;
  }
  return false;
}
