// Path words: see path_words.h.

#include "tclbinding/path_words.h"

#include <climits>

bool DvIsWordChar(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
         (ch >= '0' && ch <= '9') || ch == '_' || ch == '%' || ch == ':' ||
         ch >= 0x80;
}

int DvWordReader::wordEnd() const {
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
  if (pos_ < length_) ++pos_;
  return word;
}

int DvWordReader::nextNumber() {
  int end = wordEnd();
  long long value = 0;
  for (int i = pos_; i < end && text_[i] >= '0' && text_[i] <= '9'; ++i) {
    value = value * 10 + (text_[i] - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  pos_ = end;
  if (pos_ < length_) ++pos_;
  return static_cast<int>(value);
}

c4_Str DvTagWord(const char* text, int length) {
  return c4_Str(text, DvTagLength(text, length));
}

int DvTagLength(const char* text, int length) {
  int end = 0;
  while (end < length && DvIsWordChar(static_cast<unsigned char>(text[end])))
    ++end;
  return end;
}
