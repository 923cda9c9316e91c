// Path words: see path_words.h.

#include "tclbinding/path_words.h"

#include <climits>

// Letters, digits, "_", "%" and ":" are word bytes, and so is every byte from 0x80 up, so
// multibyte UTF-8 characters never split a word; any other byte, such as "." or "!", ends one.
bool DvIsWordChar(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
         (ch >= '0' && ch <= '9') || ch == '_' || ch == '%' || ch == ':' ||
         ch >= 0x80;
}

int DvWordReader::wordEnd() const {
  // Only looks ahead from pos_ and does not move; when pos_ is already at a separator, end equals
  // pos_ and the word is empty.
  int end = pos_;
  while (end < length_ && DvIsWordChar(static_cast<unsigned char>(text_[end])))
    ++end;
  return end;
}

c4_Str DvWordReader::nextWithoutSeparator() {
  int end = wordEnd();
  c4_Str word(text_ + pos_, end - pos_);
  pos_ = end;
  return word;
}

c4_Str DvWordReader::next() {
  c4_Str word = nextWithoutSeparator();
  // Skips exactly one separator byte, and only when one is left, so pos_ never passes length_.
  if (pos_ < length_) ++pos_;
  return word;
}

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The decimal number of the digits in [begin, end), saturated at INT_MAX.
int SaturatedNumber(const char* begin, const char* end) {
  long long value = 0;
  // Stops at the first non-digit, so "12ab" gives 12 and "ab" gives 0.
  for (const char* p = begin; p < end && IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Clamping after each digit keeps value at most INT_MAX*10+9, which fits a long long;
    // "99999999999" clamps at its tenth digit.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(value);
}

}  // namespace

int DvWordReader::nextNumber() {
  int end = wordEnd();
  int value = SaturatedNumber(text_ + pos_, text_ + end);
  pos_ = end;
  if (pos_ < length_) ++pos_;
  return value;
}

bool DvWordReader::nextRowNumber(int* row) {
  int end = wordEnd();
  // An empty word is refused without moving; so is "3a", because the loop below checks every byte.
  if (end == pos_) return false;
  for (int i = pos_; i < end; ++i) {
    if (!IsDigit(text_[i])) return false;
  }
  *row = nextNumber();
  return true;
}

c4_Str DvTagWord(const char* text, int length) {
  return c4_Str(text, DvTagLength(text, length));
}

bool DvIsPathWord(const char* text, int length) {
  return length > 0 && DvTagLength(text, length) == length;
}

int DvTagLength(const char* text, int length) {
  int end = 0;
  // Counts from the text's start, so "db.people!3" gives 2.
  while (end < length && DvIsWordChar(static_cast<unsigned char>(text[end])))
    ++end;
  return end;
}
