// Layout lists: see layout_list.h.

#include "tclbinding/layout_list.h"

#include <cstring>
#include <unordered_set>

#include "core/field_def.h"
#include "core/text_compare.h"
#include "tclbinding/cell_value.h"
#include "tclbinding/cmd_base.h"
#include "tclbinding/path_words.h"

namespace {

// The storage's root and the view take the first two levels of the
// engine's description tree, whose nodes below kMaxDepth keep no
// subfields: a subview may open at list levels below this one.
constexpr int kSubviewLevels = c4_FieldDef::kMaxDepth - 1;

// Whether out ends in ":S", the suffix that layout lists leave off string properties, so that
// "c:S" comes out as "c".
bool EndsWithStringType(const std::string& out) {
  size_t n = out.size();
  return n >= 2 && out[n - 2] == ':' && out[n - 1] == 'S';
}

// Clearing bit 0x20 turns an ASCII lower-case letter into its capital, so "i" and "I" both pass. A
// 0 is refused first because strchr would find the string's terminating NUL.
bool IsTypeLetter(char letter) {
  return letter != 0 && std::strchr("ILFDSBMV", letter & ~0x20) != nullptr;
}

// The key for the duplicate check: "Name" and "NAME" give the same key.
std::string LowerCase(const std::string& text) {
  std::string key(text);
  for (char& c : key) c = static_cast<char>(c4_lowerAscii(c));
  return key;
}

}  // namespace

// Trace of "a:I,b[c:S]": the run "a:I" is copied, "," gives " ", and "b" is copied with lastWord
// at its start. "[" turns "b" into "{b {", the run "c:S" loses its type to give "c", and "]" gives
// "}}", for "a:I {b {c}}".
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
      // A run after a dropped character can complete ":S" with bytes from before it. For "a:.S",
      // lastWord is 2 but out shrinks to "a", so lastWord is clamped to 1.
      if (lastWord > out.size()) lastWord = out.size();
      continue;
    }
    // A "[" with no word right before it, at the start or after ",", opens a subview with an empty
    // name: "[c]" gives "{ {c}}".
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
    // Every character that is not a word character is passed over here, including the dropped
    // ones.
    ++p;
  }
  return out;
}

// Returns false so that callers can write "return fail(...)".
bool DvLayoutBuilder::fail(const char* message) {
  Tcl_SetObjResult(interp_, Tcl_NewStringObj(message, -1));
  return false;
}

bool DvLayoutBuilder::holdName(const char* name) {
  held_.emplace_back('S', name);
  // held_ keeps each property alive so its id stays taken. A negative id means no id was free for
  // the name.
  return held_.back().propId() >= 0 || fail(kDvTooManyNames);
}

bool DvLayoutBuilder::appendFields(Tcl_Obj* list, std::string& out) {
  int count = 0;
  if (Tcl_ListObjLength(interp_, list, &count) != TCL_OK) return false;
  // An empty list appends nothing, which leaves the bare view name. Top-level fields count as
  // level 1 for the depth limit.
  return count == 0 || appendList(list, 1, out);
}

// An empty nested list is a subview without properties: "[]".
bool DvLayoutBuilder::appendList(Tcl_Obj* list, int level, std::string& out) {
  int count = 0;
  Tcl_Obj** elements = nullptr;
  if (Tcl_ListObjGetElements(interp_, list, &count, &elements) != TCL_OK)
    return false;
  // Each list has its own set, so the same name may appear in different subviews.
  std::unordered_set<std::string> names;
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    if (!appendElement(elements[i], level, out, names)) return false;
  }
  out += ']';
  return true;
}

bool DvLayoutBuilder::appendElement(Tcl_Obj* element, int level,
                                    std::string& out,
                                    std::unordered_set<std::string>& names) {
  int items = 0;
  Tcl_Obj** parts = nullptr;
  if (Tcl_ListObjGetElements(interp_, element, &items, &parts) != TCL_OK)
    return false;
  if (items == 0) return fail("invalid property name");
  if (items > 2) return fail("too many items in layout element");
  int length = 0;
  const char* word = Tcl_GetStringFromObj(parts[0], &length);
  const char* colon = static_cast<const char*>(
      std::memchr(word, ':', static_cast<size_t>(length)));
  // The name ends at the first ":", or takes the whole word when there is none.
  std::string name(word, colon != nullptr ? colon - word : length);
  if (!DvIsPathWord(name.data(), static_cast<int>(name.size())))
    return fail("invalid property name");
  char type = 'S';
  if (colon != nullptr) {
    // Exactly one type letter must follow the colon, so "a:" and "a:II" fail.
    if (colon + 2 != word + length || !IsTypeLetter(colon[1]))
      return fail(kDvUnsupportedType);
    type = static_cast<char>(colon[1] & ~0x20);
  }
  // Only ":V" may name a pair: {a:I {b}} fails, while {a:V {b}} is accepted.
  if (items == 2 && colon != nullptr && type != 'V')
    return fail(kDvUnsupportedType);
  if (!names.insert(LowerCase(name)).second)
    return fail("duplicate property name");
  if (!holdName(name.c_str())) return false;
  // A plain element is copied as given, so "a:i" keeps its lower-case letter.
  if (items == 1 && type != 'V') {
    out.append(word, static_cast<size_t>(length));
    return true;
  }
  out += name;
  // "b:V" alone becomes "b[]", a subview without properties.
  if (items == 1) {
    out += "[]";
    return true;
  }
  // With the top list at level 1, a pair at level kSubviewLevels or deeper is refused.
  if (level >= kSubviewLevels) return fail("layout nested too deeply");
  return appendList(parts[1], level + 1, out);
}
