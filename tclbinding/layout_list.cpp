// Layout lists: see layout_list.h.

#include "tclbinding/layout_list.h"

#include "tclbinding/path_words.h"

namespace {

// Nesting deeper than this is not followed when a layout list is turned
// into a description: a list nested this deep cannot be meant as a layout,
// and the recursion must stay within the C stack.
constexpr int kMaxLayoutDepth = 1000;

bool EndsWithStringType(const std::string& out) {
  size_t n = out.size();
  return n >= 2 && out[n - 2] == ':' && out[n - 1] == 'S';
}

void AppendFields(Tcl_Obj* list, std::string& out, int depth) {
  int count = 0;
  Tcl_Obj** elements = nullptr;
  if (depth > kMaxLayoutDepth ||
      Tcl_ListObjGetElements(nullptr, list, &count, &elements) != TCL_OK ||
      count == 0)
    return;
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    int items = 0;
    Tcl_Obj** parts = nullptr;
    if (Tcl_ListObjGetElements(nullptr, elements[i], &items, &parts) !=
        TCL_OK) {
      out += Tcl_GetString(elements[i]);
      continue;
    }
    if (items > 0) out += Tcl_GetString(parts[0]);
    if (items > 1) AppendFields(parts[1], out, depth + 1);
  }
  out += ']';
}

}  // namespace

std::string DvLayoutFromDescription(const char* description) {
  std::string out;
  size_t lastWord = std::string::npos;  // start of a run copied just now
  for (const char* p = description; *p != 0;) {
    unsigned char ch = static_cast<unsigned char>(*p);
    if (DvIsWordChar(ch)) {
      lastWord = out.size();
      while (*p != 0 && DvIsWordChar(static_cast<unsigned char>(*p)))
        out += *p++;
      if (EndsWithStringType(out)) out.resize(out.size() - 2);
      if (lastWord > out.size()) lastWord = out.size();
      continue;
    }
    size_t word = lastWord;  // a "[" right after a word makes it a subview
    lastWord = std::string::npos;
    if (ch == ',') {
      out += ' ';
    } else if (ch == '[') {
      if (word == std::string::npos) word = out.size();
      std::string name = out.substr(word);
      out.resize(word);
      out += "{" + name + " {";
    } else if (ch == ']') {
      out += "}}";
    }
    ++p;
  }
  return out;
}

void DvAppendLayoutFields(Tcl_Obj* list, std::string& out) {
  AppendFields(list, out, 0);
}
