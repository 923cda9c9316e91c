// Tests for c4_Str: length of long texts, block sharing and its limit,
// substrings, searching, comparison and concatenation.

#include "core/str.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StrTest, LongTextKeepsExactLength) {
  const std::string source(300, 'x');
  c4_Str s(source.c_str());
  EXPECT_EQ(s.length(), 300);
  EXPECT_EQ(std::string(s.text()), source);
}

// The text is built with an explicit length of 300 and holds a NUL at 280, so the checks show that
// the length comes from the count given and not from the first NUL. The byte at index 300 is still
// a terminating NUL, and findChar finds the embedded NUL.
TEST(StrTest, NulPastPosition255DoesNotShortenText) {
  std::string source(300, 'y');
  source[280] = '\0';
  c4_Str s(source.data(), 300);
  EXPECT_EQ(s.length(), 300);
  EXPECT_EQ(s.charAt(299), 'y');
  EXPECT_EQ(s.text()[300], '\0');
  EXPECT_EQ(s.findChar('\0'), 280);
}

// Checks pointer identity of text() to tell a shared block from a fresh one. With 255 holders, one
// more copy or an assignment gets its own block but still compares equal. Dropping one copy makes
// sharing possible again.
TEST(StrTest, CopiesShareUntil255Holders) {
  c4_Str original("shared");
  std::vector<c4_Str> copies(254, original);  // 255 holders in all
  for (const c4_Str& c : copies) EXPECT_EQ(c.text(), original.text());

  c4_Str extra(original);
  EXPECT_NE(extra.text(), original.text());
  EXPECT_EQ(extra, original);

  c4_Str assigned;
  assigned = original;
  EXPECT_NE(assigned.text(), original.text());

  // Once a holder lets go, the block can be shared again.
  copies.pop_back();
  c4_Str again(original);
  EXPECT_EQ(again.text(), original.text());
}

TEST(StrTest, SelfAssignmentKeepsText) {
  c4_Str s("keep");
  c4_Str& alias = s;
  s = alias;
  EXPECT_EQ(s, "keep");
  // text() + 1 points into s's own block, so the assignment must read "eep" before it lets go of
  // that block.
  s = s.text() + 1;  // assigning from its own characters
  EXPECT_EQ(s, "eep");
}

TEST(StrTest, Constructors) {
  EXPECT_TRUE(c4_Str().isEmpty());
  EXPECT_EQ(c4_Str("").text()[0], '\0');
  EXPECT_EQ(c4_Str("abcdef", 3), "abc");
  // A null source with a non-zero count, a zero count, and a negative repeat count below each give
  // an empty text.
  EXPECT_TRUE(c4_Str(nullptr, 3).isEmpty());
  EXPECT_TRUE(c4_Str("abc", 0).isEmpty());
  EXPECT_EQ(c4_Str('z', 4), "zzzz");
  EXPECT_TRUE(c4_Str('z', -2).isEmpty());
}

// A named substring case: a captureless lambda converts to the take function pointer, and name
// labels any failing check.
struct SubstringCase {
  const char* name;
  c4_Str (*take)(const c4_Str&);
  const char* expected;
};

TEST(StrTest, Substrings) {
  const SubstringCase cases[] = {
      {"mid(3,10)", [](const c4_Str& s) { return s.mid(3, 10); }, "de"},
      {"mid(5,1)", [](const c4_Str& s) { return s.mid(5, 1); }, ""},
      {"mid(1,2)", [](const c4_Str& s) { return s.mid(1, 2); }, "bc"},
      {"mid(-1,2)", [](const c4_Str& s) { return s.mid(-1, 2); }, "ab"},
      {"mid(2,-1)", [](const c4_Str& s) { return s.mid(2, -1); }, ""},
      {"left(2)", [](const c4_Str& s) { return s.left(2); }, "ab"},
      {"left(-1)", [](const c4_Str& s) { return s.left(-1); }, ""},
      {"right(2)", [](const c4_Str& s) { return s.right(2); }, "de"},
      {"right(0)", [](const c4_Str& s) { return s.right(0); }, ""},
      {"prefixOf", [](const c4_Str& s) { return s.prefixOf("ba"); }, "ab"},
      {"prefixNotOf", [](const c4_Str& s) { return s.prefixNotOf("dc"); },
       "ab"},
  };
  // On "abcde", mid clamps a start below 0 to 0 and keeps the count, so mid(-1,2) gives "ab". A
  // count past the end stops at the end, so mid(3,10) gives "de". prefixOf keeps leading bytes in
  // the set, and prefixNotOf keeps leading bytes outside it.
  const c4_Str source("abcde");
  for (const SubstringCase& c : cases)
    EXPECT_EQ(c.take(source), c.expected) << c.name;
}

// Substrings that cover the whole text return the same block; a shorter one, like left(4), gets a
// new one.
TEST(StrTest, WholeTextSubstringsShareTheBlock) {
  const c4_Str source("abcde");
  EXPECT_EQ(source.mid(0, 99).text(), source.text());
  EXPECT_EQ(source.left(5).text(), source.text());
  EXPECT_EQ(source.right(7).text(), source.text());
  EXPECT_NE(source.left(4).text(), source.text());
}

TEST(StrTest, Searching) {
  // The index of each byte is a0 ,1 b2 [3 c4 ]5 a6, which gives 6 for the last 'a', 3 for the
  // first of "[]" and 4 for "c]".
  const c4_Str s("a,b[c]a");
  EXPECT_EQ(s.findChar('a'), 0);
  EXPECT_EQ(s.findLastChar('a'), 6);
  EXPECT_EQ(s.findChar('q'), -1);
  EXPECT_EQ(s.findAnyOf("[]"), 3);
  EXPECT_EQ(s.findAnyOf("xyz"), -1);
  EXPECT_EQ(s.findText("c]"), 4);
  EXPECT_EQ(s.findText("cc"), -1);
  EXPECT_EQ(c4_Str().findLastChar('a'), -1);
}

TEST(StrTest, Comparison) {
  const c4_Str s("Apple");
  EXPECT_EQ(s.compare("Apple"), 0);
  EXPECT_LT(s.compare("apple"), 0);
  EXPECT_EQ(s.compareNoCase("aPPLE"), 0);
  // Ignoring case, "Apple" matches the first five bytes of "apples" and ends first, so it sorts
  // before; against "APP" it is longer, so it sorts after.
  EXPECT_LT(s.compareNoCase("apples"), 0);
  EXPECT_GT(s.compareNoCase("APP"), 0);
  EXPECT_EQ(s.compare(s.text()), 0);
  // Bytes above 0x7f order after ASCII (unsigned comparison).
  EXPECT_LT(c4_Str("a").compare("\xe9"), 0);
  // Letters compare as lower case: '[' (0x5b) sorts after 'Z' (0x5a) in
  // ordinal order, but before it ignoring case ('z' is 0x7a).
  EXPECT_GT(c4_Str("[").compare("Z"), 0);
  EXPECT_LT(c4_Str("[").compareNoCase("Z"), 0);
}

TEST(StrTest, EqualityAndConcatenation) {
  c4_Str a("ab");
  EXPECT_EQ(a + c4_Str("cd"), "abcd");
  EXPECT_EQ(a + "x", "abx");
  EXPECT_EQ("x" + a, "xab");
  a += "c";
  a += c4_Str("d");
  EXPECT_EQ(a, "abcd");
  EXPECT_TRUE(a == c4_Str("abcd"));
  EXPECT_FALSE(a == c4_Str("abc"));
  EXPECT_TRUE(a != "abc");
  // Joining two empty texts still yields a valid empty text.
  EXPECT_EQ(c4_Str() + c4_Str(), "");
}
