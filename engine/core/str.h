// c4_Str: the engine's text value. Copies share one heap block through a
// small share count, so passing names and descriptions around costs one
// byte increment instead of a copy.
//
// Block layout (see str.cpp): a header with the exact length and the share
// count, followed by the characters and a terminating NUL. Because the
// length is kept exactly, a text may hold NUL characters anywhere; text()
// still ends with a NUL after the last character.
//
// A block is shared by at most 255 holders; the 256th copy gets a block of
// its own. All empty texts use one static block whose count is never
// touched, so empty texts may be created and copied from any thread.
// Non-empty blocks are not locked: a block must stay on one thread.

#ifndef DORVANE_CORE_STR_H_
#define DORVANE_CORE_STR_H_

struct c4_StrBlock;  // layout private to str.cpp

class c4_Str {
 public:
  c4_Str();
  c4_Str(const char* text);  // implicit, so literals convert
  c4_Str(const void* address, int length);
  c4_Str(char ch, int count);  // count copies of ch; negative counts as 0
  c4_Str(const c4_Str& other);
  ~c4_Str();

  c4_Str& operator=(const c4_Str& other);
  c4_Str& operator=(const char* text);

  int length() const;
  const char* text() const;  // NUL-terminated
  char charAt(int index) const;
  bool isEmpty() const { return length() == 0; }

  // Substrings. Arguments are clamped to the text; a result equal to the
  // whole text shares this block.
  c4_Str left(int count) const;
  c4_Str right(int count) const;
  c4_Str mid(int start, int count) const;

  // The leading run of characters that are (prefixOf) or are not
  // (prefixNotOf) in the NUL-terminated set.
  c4_Str prefixOf(const char* set) const;
  c4_Str prefixNotOf(const char* set) const;

  // Ordinal comparison over unsigned characters, and the same ignoring
  // ASCII letter case. Both stop at the first NUL of either text.
  int compare(const char* text) const;
  int compareNoCase(const char* text) const;

  // Index of the first (last) match, or -1.
  int findChar(char ch) const;
  int findLastChar(char ch) const;
  int findAnyOf(const char* set) const;
  int findText(const char* text) const;

  c4_Str& operator+=(const c4_Str& other);
  c4_Str& operator+=(const char* text);

  friend c4_Str operator+(const c4_Str& a, const c4_Str& b);
  friend c4_Str operator+(const c4_Str& a, const char* b);
  friend c4_Str operator+(const char* a, const c4_Str& b);

  // Same block, or same length and same bytes.
  friend bool operator==(const c4_Str& a, const c4_Str& b);
  // Ordinal comparison equal to 0.
  friend bool operator==(const c4_Str& a, const char* b);

 private:
  explicit c4_Str(c4_StrBlock* block) : block_(block) {}

  c4_StrBlock* block_;  // never null
};

inline bool operator!=(const c4_Str& a, const c4_Str& b) { return !(a == b); }
inline bool operator!=(const c4_Str& a, const char* b) { return !(a == b); }
inline bool operator==(const char* a, const c4_Str& b) { return b == a; }
inline bool operator!=(const char* a, const c4_Str& b) { return !(b == a); }

#endif  // DORVANE_CORE_STR_H_
