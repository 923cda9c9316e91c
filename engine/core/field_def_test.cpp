// Tests for c4_FieldDef: a table of descriptions and their printed forms,
// recursive '^' fields, and input the grammar leaves open.

#include "core/field_def.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses through parseRoot and prints only the root's children, so the nameless V root never shows
// in the result and each case compares field lists alone.
std::string printed(const char* fieldList) {
  return c4_FieldDef::parseRoot(fieldList)->childrenText().text();
}

}  // namespace

TEST(FieldDefTest, DescriptionsPrintInCanonicalForm) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"x", "x:S"},
      {"x:i", "x:I"},
      {"x:int", "x:I"},
      {"t:M", "t:B"},
      {"a:l,b:f,c:d,d:b,e:v", "a:L,b:F,c:D,d:B,e[]"},
      {"q:z", "q:Z"},
      {"v[]", "v[]"},
      {"v:I[a:I]", "v[a:I]"},
      {"a:I,A:S", "a:I"},
      {"a:I,b,A[x]", "a:I,b:S"},
      {"first name:S,  age :I", "first name:S,  age :I"},
      {"people[name:s,age:int,kids[^]],tags:b",
       "people[name:S,age:I,kids[^]],tags:B"},
      {"v[a:I,b[c:S]]", "v[a:I,b[c:S]]"},
      {"a,,b", "a:S,:S,b:S"},
      {":I", ":I"},
      // Robustness: missing or unprintable letters, unclosed brackets.
      {"x:", "x:S"},
      {"x: ,y:{", "x:S,y:S"},
      {"v[a:I,b[c", "v[a:I,b[c:S]]"},
      {"v[", "v[]"},
      {"a]b", "a:S"},
      // Fields after '^' are skipped; the layout is the enclosing one.
      {"p[a:I,k[^b:S,c:S]]", "p[a:I,k[^]]"},
  };
  // The streamed input text names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(printed(c.text), c.expected) << c.text;
}

// The public constructor is given the brackets itself: the field before '[' has an empty name and
// is a subview because '[' follows it, and the cursor must end on the terminating NUL.
TEST(FieldDefTest, EmptyBracketsGiveRootWithoutChildren) {
  const char* text = "[]";
  c4_FieldDef root(text, nullptr);
  EXPECT_EQ(root.childCount(), 0);
  EXPECT_TRUE(root.isSubview());
  EXPECT_TRUE(root.fieldName().isEmpty());
  EXPECT_EQ(*text, '\0');
}

// The constructor stops at the ',' without taking it, so the test steps over it by hand. The
// second field "b[c]" ends after its ']', leaving the trailing "x" unread, and holds the single
// child c.
TEST(FieldDefTest, CursorStopsAfterOneField) {
  const char* text = "a:I,b[c]x";
  c4_FieldDef a(text, nullptr);
  EXPECT_EQ(std::string(text), ",b[c]x");
  ++text;
  c4_FieldDef b(text, nullptr);
  EXPECT_EQ(std::string(text), "x");
  EXPECT_EQ(b.childCount(), 1);
}

// kids is a '^' field, so it reads people's own child list. Its third child is therefore kids
// itself, which makes the layout recursive to any depth while printing only as "^".
TEST(FieldDefTest, RecursiveFieldReadsEnclosingLayout) {
  auto root = c4_FieldDef::parseRoot("people[name:S,age:I,kids[^]]");
  c4_FieldDef* people = root->child(0);
  c4_FieldDef* kids = people->child(2);
  ASSERT_NE(kids, nullptr);
  EXPECT_TRUE(kids->isRecursive());
  EXPECT_TRUE(kids->isSubview());
  EXPECT_EQ(kids->childCount(), people->childCount());
  for (int i = 0; i < people->childCount(); ++i)
    EXPECT_EQ(kids->child(i), people->child(i));
  EXPECT_EQ(kids->child(2), kids);  // to any depth
  EXPECT_EQ(kids->toText(false), "kids[^]");
  EXPECT_EQ(people->toText(true), "?[name:S,age:I,kids[^]]");
}

// Only the node that toText is called on prints as "?". Nested names keep their text, and a leaf
// asked directly gives "?:I".
TEST(FieldDefTest, AnonymousReplacesOnlyTheOutermostName) {
  auto root = c4_FieldDef::parseRoot("v[a:I,b[c:S]]");
  EXPECT_EQ(root->child(0)->toText(true), "?[a:I,b[c:S]]");
  EXPECT_EQ(root->child(0)->child(0)->toText(true), "?:I");
}

// The lower-case m is folded to M. typeCode reports it as B, while parsedTypeCode keeps the letter
// that legacy loading is given.
TEST(FieldDefTest, MemoKeepsItsParsedCode) {
  auto root = c4_FieldDef::parseRoot("t:m");
  EXPECT_EQ(root->child(0)->typeCode(), 'B');
  EXPECT_EQ(root->child(0)->parsedTypeCode(), 'M');
}

// At the top of a parse '^' has no enclosing field and is ignored, so the root stays non-recursive
// and asking for one child past the end gives null. In "[^]" the caret sits inside a field whose
// parent is null, so it is likewise ignored.
TEST(FieldDefTest, CaretWithoutEnclosingFieldIsIgnored) {
  for (const char* text : {"^", "^a:I", "^]"}) {
    auto root = c4_FieldDef::parseRoot(text);
    EXPECT_FALSE(root->isRecursive()) << text;
    EXPECT_EQ(root->child(root->childCount()), nullptr);
  }
  EXPECT_EQ(printed("^"), "");
  EXPECT_EQ(printed("^a:I"), "a:I");
  const char* text = "[^]";
  c4_FieldDef top(text, nullptr);
  EXPECT_EQ(top.childCount(), 0);
  EXPECT_EQ(top.childrenText(), "");
}

// The 250 nested levels pass kMaxDepth. The text inside the cut brackets is skipped with its
// brackets balanced, so "after:I" still becomes the root's second field. The walk counts the kept
// levels below the outermost v that still have a child.
TEST(FieldDefTest, DeepNestingIsCutAtTheDepthLimit) {
  const int depth = c4_FieldDef::kMaxDepth + 50;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "v[";
  text += "leaf:I";
  text += std::string(depth, ']');
  text += ",after:I";
  auto root = c4_FieldDef::parseRoot(text.c_str());
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(1)->toText(false), "after:I");
  int levels = 0;
  for (c4_FieldDef* f = root->child(0); f->childCount() > 0; f = f->child(0))
    ++levels;
  EXPECT_EQ(levels, c4_FieldDef::kMaxDepth - 1);
}
