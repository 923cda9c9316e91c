// c4_TextList: owned texts, with one shared empty text for empty slots.

#include "core/text_list.h"

#include <cstring>

namespace {

// Never written and never freed; every empty slot points here.
char g_emptyText[1] = {'\0'};

}  // namespace

// Null and empty texts map to the shared empty text, so nothing is allocated. Any other text is
// copied with its NUL, strlen + 1 bytes.
char* c4_TextList::copyOf(const char* text) {
  if (text == nullptr || *text == '\0') return g_emptyText;
  const size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

// The shared empty text is never deleted; only owned copies are.
void c4_TextList::freeText(char* text) {
  if (text != g_emptyText) delete[] text;
}

c4_TextList::~c4_TextList() { setCount(0); }

const char* c4_TextList::elementAt(int index) const {
  return items_.elementAt(index);
}

void c4_TextList::setAt(int index, const char* text) {
  char* copy = copyOf(text);  // text may be this very element
  freeText(items_.elementAt(index));
  items_.setAt(index, copy);
}

// A negative n clamps to 0. Elements past n are freed before the array shrinks, and new slots get
// the shared empty text.
void c4_TextList::setCount(int n) {
  const int old = count();
  if (n < 0) n = 0;
  for (int i = n; i < old; ++i) freeText(items_.elementAt(i));
  items_.setCount(n);
  for (int i = old; i < n; ++i) items_.setAt(i, g_emptyText);
}

int c4_TextList::add(const char* text) {
  const int index = count();
  insertAt(index, text, 1);
  return index;
}

void c4_TextList::insertAt(int index, const char* text, int copies) {
  if (copies <= 0) return;
  // Placeholders are the shared empty text, so setAt's freeText on them frees nothing.
  items_.insertAt(index, g_emptyText, copies);
  for (int i = 0; i < copies; ++i) setAt(index + i, text);
}

void c4_TextList::removeAt(int index, int n) {
  // Only elements that exist are freed, so an n reaching past the end reads no slot beyond
  // count().
  for (int i = 0; i < n && index + i < count(); ++i)
    freeText(items_.elementAt(index + i));
  items_.removeAt(index, n);
}
