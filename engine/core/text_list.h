// c4_TextList: an array of NUL-terminated texts that the list owns.
// An empty element is the one shared empty text, never an owned copy, so
// lists with many empty slots allocate nothing per slot.
//
// Invariant: every slot holds either the shared empty text or a private
// heap copy of a non-empty text, freed when the slot is overwritten,
// removed or the list destroyed.

#ifndef DORVANE_CORE_TEXT_LIST_H_
#define DORVANE_CORE_TEXT_LIST_H_

#include "core/element_array.h"

class c4_TextList {
 public:
  c4_TextList() = default;
  c4_TextList(const c4_TextList&) = delete;
  c4_TextList& operator=(const c4_TextList&) = delete;
  ~c4_TextList();

  int count() const { return items_.count(); }
  const char* elementAt(int index) const;

  // Stores a private copy of text (the shared empty text when empty/null).
  void setAt(int index, const char* text);
  // Frees the elements beyond n; new elements are empty texts.
  void setCount(int n);
  int add(const char* text);
  void insertAt(int index, const char* text, int copies = 1);
  void removeAt(int index, int n = 1);

 private:
  static char* copyOf(const char* text);
  static void freeText(char* text);

  c4_ElementArray<char*> items_;
};

#endif  // DORVANE_CORE_TEXT_LIST_H_
