// c4_FieldDef: one node of a parsed structure description, the text form
// in which view layouts are given, stored and reported, for example
//   people[name:S,age:I,kids[^]],tags:B
//
// Grammar: a field list is fields separated by ','. A field is a name (up
// to the first ',', '[' or ']'), optionally followed by ':' and a type
// letter (lower case is folded; further letters are skipped; without ':'
// the type is S). A field followed by '[' is a subview (type V whatever
// letter came before); its brackets hold either its own field list or '^',
// which gives it the layout of the enclosing field (recursive layouts).
// No quoting: names may hold spaces, may be empty, and may not hold
// ',', '[', ']' or ':'. A later field in the same list whose name equals
// an earlier one ignoring ASCII case is dropped.
//
// Parsing never fails and never reads past the terminating NUL: brackets
// still open at the end of the text are closed there. Defined outcomes for
// text the grammar leaves open:
//   - '^' with no enclosing field (at the top of a parse) is ignored;
//   - fields listed after '^' are skipped (the layout comes from the
//     enclosing field);
//   - a missing type letter ("x:") or one that could not be printed back
//     (a control character, '[' or ']' after folding) means type S;
//   - subviews nested deeper than kMaxDepth keep no subfields; the text
//     inside their brackets is skipped.
//
// Each node owns its children. A '^' node owns none: childCount() and
// child() read the enclosing node's list, and it prints as "^".

#ifndef DORVANE_CORE_FIELD_DEF_H_
#define DORVANE_CORE_FIELD_DEF_H_

#include <memory>
#include <string>
#include <vector>

#include "core/str.h"

class c4_FieldDef {
 public:
  static constexpr int kMaxDepth = 200;

  // Parses one field at cursor and leaves cursor after it. parent is the
  // enclosing field, null at the top.
  c4_FieldDef(const char*& cursor, c4_FieldDef* parent);
  // Parses "[" + fieldList + "]": a nameless root of type V whose children
  // are the listed fields.
  static std::unique_ptr<c4_FieldDef> parseRoot(const char* fieldList);

  c4_FieldDef(const c4_FieldDef&) = delete;
  c4_FieldDef& operator=(const c4_FieldDef&) = delete;
  ~c4_FieldDef();

  const c4_Str& fieldName() const { return name_; }
  // The type letter, with M reported as B.
  char typeCode() const { return type_ == 'M' ? 'B' : type_; }
  // The type letter exactly as parsed (M stays M).
  char parsedTypeCode() const { return type_; }
  bool isSubview() const { return type_ == 'V'; }
  // True for a '^' field, whose subfields are those of its enclosing field.
  bool isRecursive() const { return owner_ != this; }

  int childCount() const;
  c4_FieldDef* child(int index) const;  // null when out of range

  // "name:T" or "name[subfields]"; with anonymous set the outermost name
  // is printed as "?".
  c4_Str toText(bool anonymous) const;
  // The subfields only: "^" for a recursive field, else the children's
  // texts joined by ','.
  c4_Str childrenText() const;

 private:
  c4_FieldDef(const char*& cursor, c4_FieldDef* parent, int depth);

  void parseNameAndType(const char*& cursor);
  void parseSubfields(const char*& cursor, int depth);
  static void skipBracketed(const char*& cursor);
  void appendText(std::string& out, bool anonymous) const;
  void appendChildrenText(std::string& out) const;

  c4_Str name_;
  char type_;
  c4_FieldDef* owner_;  // this, or the enclosing field for '^'
  std::vector<std::unique_ptr<c4_FieldDef>> children_;
};

#endif  // DORVANE_CORE_FIELD_DEF_H_
