// c4_Str: shared text blocks with a one-byte share count.

#include "core/str.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/text_compare.h"

// A block is one allocation: this header, then `length` characters, then a
// NUL. `shares` counts the c4_Str objects holding the block (1..255); the
// static empty block keeps 0 and is never counted or freed.
struct c4_StrBlock {
  // Counts the characters, not the NUL, and may include embedded NULs.
  int32_t length;
  // Kept at most kMaxShares; share() makes a new block rather than let the byte wrap.
  uint8_t shares;
  char firstChar;  // start of the characters
};

namespace {

constexpr int kMaxShares = 255;
// Characters start at firstChar's offset, so the header is length, shares and any padding before
// it.
constexpr size_t kTextOffset = offsetof(c4_StrBlock, firstChar);

// Its shares stay 0 because share() and release() return early on this address.
c4_StrBlock g_emptyBlock = {0, 0, '\0'};

char* charsOf(c4_StrBlock* block) {
  return reinterpret_cast<char*>(block) + kTextOffset;
}

// Negative counts become 0 and counts above limit become limit: (10, 3) gives 3, (-2, 3) gives 0.
int clampCount(int count, int limit) {
  if (count < 0) return 0;
  return count < limit ? count : limit;
}

// Block management

c4_StrBlock* emptyBlock() { return &g_emptyBlock; }

// Size is header plus characters plus the NUL, but never less than the struct itself, because
// padding can make the struct larger than the offset + 1 needed for a short text. Only the NUL is
// written here; callers fill the characters.
c4_StrBlock* allocBlock(int length) {
  size_t bytes = kTextOffset + static_cast<size_t>(length) + 1;
  if (bytes < sizeof(c4_StrBlock)) bytes = sizeof(c4_StrBlock);
  c4_StrBlock* block = static_cast<c4_StrBlock*>(::operator new(bytes));
  block->length = length;
  block->shares = 1;
  charsOf(block)[length] = '\0';
  return block;
}

// A zero total returns the empty block. Zero-length parts are skipped, so makeBlock's null second
// part is never read.
c4_StrBlock* makeJoined(const char* a, int lengthA, const char* b,
                        int lengthB) {
  if (lengthA + lengthB <= 0) return emptyBlock();
  c4_StrBlock* block = allocBlock(lengthA + lengthB);
  char* chars = charsOf(block);
  if (lengthA > 0) std::memcpy(chars, a, static_cast<size_t>(lengthA));
  if (lengthB > 0)
    std::memcpy(chars + lengthA, b, static_cast<size_t>(lengthB));
  return block;
}

// A null address or a length of 0 or less gives the empty block.
c4_StrBlock* makeBlock(const void* address, int length) {
  if (address == nullptr || length <= 0) return emptyBlock();
  return makeJoined(static_cast<const char*>(address), length, nullptr, 0);
}

// Once 255 holders share a block, the next holder gets a copy of its own with count 1.
c4_StrBlock* share(c4_StrBlock* block) {
  if (block == emptyBlock()) return block;
  if (block->shares < kMaxShares) {
    ++block->shares;
    return block;
  }
  return makeBlock(charsOf(block), block->length);
}

void release(c4_StrBlock* block) {
  if (block == emptyBlock()) return;
  if (--block->shares == 0) ::operator delete(block);
}

}  // namespace

// Construction and assignment

c4_Str::c4_Str() : block_(emptyBlock()) {}

c4_Str::c4_Str(const char* text)
    : block_(text ? makeBlock(text, static_cast<int>(std::strlen(text)))
                  : emptyBlock()) {}

c4_Str::c4_Str(const void* address, int length)
    : block_(makeBlock(address, length)) {}

c4_Str::c4_Str(char ch, int count) : block_(emptyBlock()) {
  if (count <= 0) return;
  block_ = allocBlock(count);
  std::memset(charsOf(block_), ch, static_cast<size_t>(count));
}

c4_Str::c4_Str(const c4_Str& other) : block_(share(other.block_)) {}

c4_Str::~c4_Str() { release(block_); }

// Sharing before releasing keeps self-assignment working: releasing first could free the block
// that is about to be shared.
c4_Str& c4_Str::operator=(const c4_Str& other) {
  c4_StrBlock* taken = share(other.block_);
  release(block_);
  block_ = taken;
  return *this;
}

c4_Str& c4_Str::operator=(const char* text) {
  // The text may point into this block, so build the new block first.
  c4_StrBlock* taken =
      text ? makeBlock(text, static_cast<int>(std::strlen(text)))
           : emptyBlock();
  release(block_);
  block_ = taken;
  return *this;
}

// Access

int c4_Str::length() const { return block_->length; }

const char* c4_Str::text() const { return charsOf(block_); }

char c4_Str::charAt(int index) const { return text()[index]; }

// Substrings

c4_Str c4_Str::mid(int start, int count) const {
  // "hello".mid(1, 10) clamps the count to 4 and gives "ello". mid(0, 5) returns this text and
  // shares its block. A start at or past the end gives the empty text.
  const int total = length();
  if (start < 0) start = 0;
  if (start >= total) return c4_Str();
  count = clampCount(count, total - start);
  if (start == 0 && count == total) return *this;
  return c4_Str(text() + start, count);
}

c4_Str c4_Str::left(int count) const { return mid(0, count); }

// For "hello", right(3) becomes mid(2, 3), which gives "llo". Counts above the length take the
// whole text.
c4_Str c4_Str::right(int count) const {
  count = clampCount(count, length());
  return mid(length() - count, count);
}

// strspn stops at the first NUL, so an embedded NUL ends the prefix.
c4_Str c4_Str::prefixOf(const char* set) const {
  return left(static_cast<int>(std::strspn(text(), set)));
}

c4_Str c4_Str::prefixNotOf(const char* set) const {
  return left(static_cast<int>(std::strcspn(text(), set)));
}

// Comparison

int c4_Str::compare(const char* other) const {
  // A pointer to this text's own characters is equal without scanning.
  if (other == text()) return 0;
  return std::strcmp(text(), other);
}

int c4_Str::compareNoCase(const char* other) const {
  if (other == text()) return 0;
  return c4_compareNoCase(text(), other);
}

// memcmp runs over the exact length, so bytes after an embedded NUL count, unlike in compare().
bool operator==(const c4_Str& a, const c4_Str& b) {
  if (a.block_ == b.block_) return true;
  return a.length() == b.length() &&
         std::memcmp(a.text(), b.text(), static_cast<size_t>(a.length())) == 0;
}

bool operator==(const c4_Str& a, const char* b) { return a.compare(b) == 0; }

// Searching

int c4_Str::findChar(char ch) const {
  // The search covers the exact length, so it finds characters after an embedded NUL. It never
  // reports the terminator.
  const void* hit = std::memchr(text(), ch, static_cast<size_t>(length()));
  return hit ? static_cast<int>(static_cast<const char*>(hit) - text()) : -1;
}

int c4_Str::findLastChar(char ch) const {
  for (int i = length() - 1; i >= 0; --i)
    if (text()[i] == ch) return i;
  return -1;
}

// NULs are skipped because strchr would match the set's own terminator.
int c4_Str::findAnyOf(const char* set) const {
  for (int i = 0; i < length(); ++i)
    if (text()[i] != '\0' && std::strchr(set, text()[i])) return i;
  return -1;
}

int c4_Str::findText(const char* needle) const {
  const char* hit = std::strstr(text(), needle);
  return hit ? static_cast<int>(hit - text()) : -1;
}

// Concatenation

c4_Str operator+(const c4_Str& a, const c4_Str& b) {
  // The joined block starts with one share and is handed to the private constructor, which adopts
  // it without sharing again.
  return c4_Str(makeJoined(a.text(), a.length(), b.text(), b.length()));
}

c4_Str operator+(const c4_Str& a, const char* b) {
  return c4_Str(
      makeJoined(a.text(), a.length(), b, static_cast<int>(std::strlen(b))));
}

c4_Str operator+(const char* a, const c4_Str& b) {
  return c4_Str(
      makeJoined(a, static_cast<int>(std::strlen(a)), b.text(), b.length()));
}

// Builds a joined block and assigns it; operator= releases the old block.
c4_Str& c4_Str::operator+=(const c4_Str& other) {
  return *this = *this + other;
}

c4_Str& c4_Str::operator+=(const char* other) { return *this = *this + other; }
