// Tests for c4_PendingValues: values held as copies of their own (even
// when given from a value held here), drained in row order, with their
// count, bytes and highest row kept.

#include "persist/formats/pending_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_buf.h"

namespace {

std::string text(const c4_ByteBuf* value) {
  if (value == nullptr) return "<none>";
  return std::string(reinterpret_cast<const char*>(value->data()),
                     size_t(value->size()));
}

c4_ByteBuf bytesOf(const std::string& s) {
  return c4_ByteBuf(s.data(), int(s.size()));
}

}  // namespace

TEST(PendingValuesTest, HoldsCopiesAndDrainsInRowOrder) {
  c4_PendingValues pending;
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(pending.highestRow(), -1);
  std::string given = "short";
  pending.put(7, bytesOf(given));
  given[0] = 'X';  // the caller's bytes change: the copy does not
  pending.put(3, bytesOf(std::string(5000, 'b')));
  pending.put(12, c4_ByteBuf());
  pending.put(7, bytesOf("seven"));
  EXPECT_EQ(pending.count(), 3);
  EXPECT_EQ(pending.byteCount(), 5 + 5000);
  EXPECT_EQ(pending.highestRow(), 12);
  EXPECT_EQ(text(pending.find(7)), "seven");
  EXPECT_EQ(text(pending.find(12)), "");
  EXPECT_EQ(pending.find(4), nullptr);

  const std::vector<c4_PendingValues::Entry> entries = pending.drain();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].row, 3);
  EXPECT_EQ(entries[0].value.size(), 5000);
  EXPECT_EQ(entries[1].row, 7);
  EXPECT_EQ(entries[2].row, 12);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(pending.byteCount(), 0);
  EXPECT_EQ(pending.highestRow(), -1);
}

TEST(PendingValuesTest, AValueHeldHereCanBeGivenAgain) {
  // Short values live inside the buffer object, long ones in a block of
  // their own; either may be handed back in for the same or another row.
  for (int length : {5, 5000}) {
    c4_PendingValues pending;
    const std::string value(size_t(length), 'v');
    pending.put(1, bytesOf(value));
    pending.put(1, *pending.find(1));
    pending.put(2, *pending.find(1));
    EXPECT_EQ(text(pending.find(1)), value) << length;
    EXPECT_EQ(text(pending.find(2)), value) << length;
    EXPECT_EQ(pending.byteCount(), 2 * length);
  }
}

TEST(PendingValuesTest, TakeRemovesOneValue) {
  c4_PendingValues pending;
  pending.put(4, bytesOf("four"));
  pending.put(9, bytesOf("nine"));
  c4_ByteBuf value;
  EXPECT_FALSE(pending.take(5, value));
  ASSERT_TRUE(pending.take(4, value));
  EXPECT_EQ(text(&value), "four");
  EXPECT_EQ(pending.count(), 1);
  EXPECT_EQ(pending.byteCount(), 4);
  ASSERT_TRUE(pending.take(9, value));
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(pending.highestRow(), -1);
}
