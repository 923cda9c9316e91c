// c4_KeyHash: the 32-bit hash of a key, i.e. of the values of a row's key
// columns, as a hashed view keeps it in its map (hash_viewer.h). The map
// may be stored in a datafile and reused later, on any machine, so the
// function is fixed: numbers (types I, L, F and D) are hashed in
// little-endian byte order whatever the host's, and nothing depends on
// addresses or on the process.
//
// Per column, a value of n bytes mixes its first byte times 128 with each
// of its bytes (only the first and last 100 when n > 200) through
// y = (y * 1000003) ^ byte, then with n; the columns' results are combined
// by XOR together with their column positions. An empty value adds
// nothing. The hash is never 0 (a key that would hash to 0 gets -1), so 0
// can mark slots that never held a key.

#ifndef DORVANE_VIEWS_VIEWERS_KEY_HASH_H_
#define DORVANE_VIEWS_VIEWERS_KEY_HASH_H_

#include <cstdint>

class c4_KeyHash {
 public:
  // Adds the value of key column `column`, of type code `type`, as the
  // column's handler delivers it (host byte order for numbers).
  void add(int column, char type, const uint8_t* data, int size);
  // The hash of the columns added so far.
  int32_t value() const;

 private:
  uint32_t x_ = 0;
};

#endif  // DORVANE_VIEWS_VIEWERS_KEY_HASH_H_
