// The word scanner shared by everything that reads path texts such as
// "db.people!3.pets!0": a word is the longest run of ASCII letters and
// digits, "_", "%", ":" and bytes with the high bit set; after a word,
// unless the text has ended, exactly one further character (the
// separator, whatever it is) is skipped.

#ifndef RIZERIZU_TCLBINDING_PATH_WORDS_H
#define RIZERIZU_TCLBINDING_PATH_WORDS_H

#include "core/str.h"

// Whether the byte may be part of a path word.
bool DvIsWordChar(unsigned char ch);

// Reads words from a text that it does not own; the text must outlive the
// reader.
class DvWordReader {
 public:
  DvWordReader(const char* text, int length)
      : text_(text), length_(length), pos_(0) {}

  int position() const { return pos_; }
  bool atEnd() const { return pos_ >= length_; }
  // The character at the current position; 0 at the end.
  unsigned char peek() const {
    return atEnd() ? 0 : static_cast<unsigned char>(text_[pos_]);
  }
  bool atDigit() const { return peek() >= '0' && peek() <= '9'; }

  // The next word, after which the reader stands past the separator.
  c4_Str next();
  // The next word's leading decimal number, saturated at the largest int
  // (a word without leading digits gives 0). Moves on as next() does.
  int nextNumber();
  // The next word as a row number: false, without moving, unless the word
  // is made of decimal digits only. The number saturates at the largest
  // int. Moves on as next() does.
  bool nextRowNumber(int* row);
  // Moves to the end of the next word without skipping its separator;
  // returns the word.
  c4_Str nextWithoutSeparator();

 private:
  int wordEnd() const;

  const char* text_;
  int length_;
  int pos_;
};

// The first word of a text: the storage tag of a path.
c4_Str DvTagWord(const char* text, int length);
// Its length, which finds the tag without making a copy of it.
int DvTagLength(const char* text, int length);
// Whether the text is one whole path word (not empty): the only texts
// that can serve as storage tags or view names in paths.
bool DvIsPathWord(const char* text, int length);

#endif
