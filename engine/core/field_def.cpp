// c4_FieldDef: parsing and printing of structure descriptions.

#include "core/field_def.h"

#include <unordered_set>

#include "core/text_compare.h"

namespace {

bool endsName(char c) { return c == '\0' || c == ',' || c == '[' || c == ']'; }

// A type letter folded to upper case, or 'S' when missing or when it could
// not be printed back without changing the description.
char foldTypeCode(const char* letter, const char* end) {
  if (letter >= end) return 'S';
  const unsigned char code = static_cast<unsigned char>(*letter) & ~0x20u;
  if (code < 0x21 || code == '[' || code == ']') return 'S';
  return static_cast<char>(code);
}

std::string lowerKey(const c4_Str& name) {
  std::string key(name.text(), static_cast<size_t>(name.length()));
  for (char& c : key) c = static_cast<char>(c4_lowerAscii(c));
  return key;
}

}  // namespace

c4_FieldDef::c4_FieldDef(const char*& cursor, c4_FieldDef* parent)
    : c4_FieldDef(cursor, parent, 0) {}

c4_FieldDef::c4_FieldDef(const char*& cursor, c4_FieldDef* parent, int depth)
    : type_(0), owner_(this) {
  parseNameAndType(cursor);
  if (*cursor != '[') return;
  ++cursor;
  type_ = 'V';
  if (*cursor == '^') {
    ++cursor;
    if (parent != nullptr) owner_ = parent;
  }
  if (depth >= kMaxDepth) {
    skipBracketed(cursor);
    return;
  }
  parseSubfields(cursor, depth);
}

c4_FieldDef::~c4_FieldDef() = default;

std::unique_ptr<c4_FieldDef> c4_FieldDef::parseRoot(const char* fieldList) {
  const c4_Str text = "[" + c4_Str(fieldList) + "]";
  const char* cursor = text.text();
  return std::make_unique<c4_FieldDef>(cursor, nullptr);
}

// Sets name and type from the stretch up to the first ',', '[' or ']'.
void c4_FieldDef::parseNameAndType(const char*& cursor) {
  const char* start = cursor;
  const char* colon = nullptr;
  while (!endsName(*cursor)) {
    if (*cursor == ':' && colon == nullptr) colon = cursor;
    ++cursor;
  }
  const char* nameEnd = colon ? colon : cursor;
  name_ = c4_Str(start, static_cast<int>(nameEnd - start));
  type_ = colon ? foldTypeCode(colon + 1, cursor) : 'S';
}

// Parses the list after '[' up to and including its closing ']' (or the
// end of the text). Fields after '^' are parsed only to move past them.
void c4_FieldDef::parseSubfields(const char*& cursor, int depth) {
  if (*cursor == ']') {
    ++cursor;
    return;
  }
  if (*cursor == '\0') return;
  std::unordered_set<std::string> seen;
  for (;;) {
    auto field =
        std::unique_ptr<c4_FieldDef>(new c4_FieldDef(cursor, this, depth + 1));
    if (!isRecursive() && seen.insert(lowerKey(field->name_)).second)
      children_.push_back(std::move(field));
    const char separator = *cursor;
    if (separator == '\0') return;
    ++cursor;
    if (separator != ',') return;
  }
}

// Moves past the rest of a bracketed list whose '[' was consumed.
void c4_FieldDef::skipBracketed(const char*& cursor) {
  int open = 1;
  while (*cursor != '\0' && open > 0) {
    if (*cursor == '[') ++open;
    if (*cursor == ']') --open;
    ++cursor;
  }
}

int c4_FieldDef::childCount() const {
  return static_cast<int>(owner_->children_.size());
}

c4_FieldDef* c4_FieldDef::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return owner_->children_[static_cast<size_t>(index)].get();
}

void c4_FieldDef::appendText(std::string& out, bool anonymous) const {
  if (anonymous) {
    out += '?';
  } else {
    out.append(name_.text(), static_cast<size_t>(name_.length()));
  }
  if (typeCode() != 'V') {
    out += ':';
    out += typeCode();
    return;
  }
  out += '[';
  appendChildrenText(out);
  out += ']';
}

void c4_FieldDef::appendChildrenText(std::string& out) const {
  if (isRecursive()) {
    out += '^';
    return;
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    if (i > 0) out += ',';
    children_[i]->appendText(out, false);
  }
}

c4_Str c4_FieldDef::toText(bool anonymous) const {
  std::string out;
  appendText(out, anonymous);
  return c4_Str(out.data(), static_cast<int>(out.size()));
}

c4_Str c4_FieldDef::childrenText() const {
  std::string out;
  appendChildrenText(out);
  return c4_Str(out.data(), static_cast<int>(out.size()));
}
