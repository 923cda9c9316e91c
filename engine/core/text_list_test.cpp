// Tests for c4_TextList: private copies, the shared empty text, and
// freeing of removed and replaced elements (leaks show under ASan).

#include "core/text_list.h"

#include <gtest/gtest.h>

TEST(TextListTest, StoresPrivateCopies) {
  char source[] = "hello";
  c4_TextList list;
  list.add(source);
  source[0] = 'j';
  EXPECT_STREQ(list.elementAt(0), "hello");
  EXPECT_NE(list.elementAt(0), source);
}

TEST(TextListTest, EmptyElementsShareOneText) {
  c4_TextList list;
  list.setCount(3);
  list.add("");
  list.add(nullptr);
  for (int i = 1; i < list.count(); ++i)
    EXPECT_EQ(list.elementAt(i), list.elementAt(0));
  EXPECT_STREQ(list.elementAt(0), "");
}

TEST(TextListTest, ReplaceInsertRemove) {
  c4_TextList list;
  list.add("a");
  list.add("b");
  list.insertAt(1, "x", 2);
  list.setAt(0, list.elementAt(0));  // from its own element
  list.setAt(3, "c");
  const char* expected[] = {"a", "x", "x", "c"};
  ASSERT_EQ(list.count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(list.elementAt(i), expected[i]);
  list.removeAt(1, 2);
  ASSERT_EQ(list.count(), 2);
  EXPECT_STREQ(list.elementAt(1), "c");
  list.setCount(1);
  EXPECT_EQ(list.count(), 1);
}
