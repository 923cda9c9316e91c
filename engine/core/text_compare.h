// Text comparison ignoring ASCII letter case, shared by property names,
// c4_Str and the ordering of text values.

#ifndef DORVANE_CORE_TEXT_COMPARE_H_
#define DORVANE_CORE_TEXT_COMPARE_H_

// Compares two texts as if ASCII letters were lower case; other bytes
// compare by unsigned value. Each text ends at its first NUL or after its
// length, whichever comes first, so buffers without a NUL are safe; pass
// kUntilNul as the length of a NUL-terminated text. Returns <0, 0 or >0.
constexpr int kUntilNul = 0x7fffffff;
int c4_compareNoCase(const char* a, int lengthA, const char* b, int lengthB);

inline int c4_compareNoCase(const char* a, const char* b) {
  return c4_compareNoCase(a, kUntilNul, b, kUntilNul);
}

// The ASCII lower-case form of a byte.
inline unsigned char c4_lowerAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A'))
                                : c;
}

#endif  // DORVANE_CORE_TEXT_COMPARE_H_
