// Test support for columns: a datafile image held in memory, served either
// as a read-only mapping or through plain reads, and a column home that
// records the space columns occupy and keeps commit-aside records.

#ifndef DORVANE_TESTING_COLUMN_TEST_HOME_H_
#define DORVANE_TESTING_COLUMN_TEST_HOME_H_

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/column_home.h"
#include "core/strategy.h"

// The image never changes while mapped: writes go to `written` instead, so
// tests can see that a mapping was never written through.
class ColumnTestStrategy : public c4_Strategy {
 public:
  ColumnTestStrategy(std::vector<uint8_t> image, bool mapped);

  bool isValid() const override { return true; }
  int dataRead(int pos, void* buf, int len) override;
  void dataWrite(int pos, const void* buf, int len) override;
  int fileSize() override { return int(image_.size()); }

  const std::vector<uint8_t>& image() const { return image_; }

  int readCalls = 0;
  // Bytes written through dataWrite, by position, and each write's length.
  std::map<int, uint8_t> written;
  std::vector<int> writeLengths;
  // When >= 0: writes after this many succeed are counted as failures.
  int failAfterWrites = -1;

 private:
  std::vector<uint8_t> image_;
};

class ColumnTestHome : public c4_ColumnHome {
 public:
  explicit ColumnTestHome(c4_Strategy* strategy) : strategy_(strategy) {}

  c4_Strategy* strategy() override { return strategy_; }
  void occupySpace(int position, int length) override {
    occupied.emplace_back(position, length);
  }
  bool hasAside(int id) override { return aside.count(id) != 0; }
  int lookupAside(int id) override;
  void applyAside(int id, c4_ColumnData& column) override;

  std::vector<std::pair<int, int>> occupied;
  // An aside record: the base position, and the bytes the column holds
  // afterwards (replacing whatever was loaded).
  struct AsideRecord {
    int base;
    std::vector<uint8_t> content;
  };
  std::map<int, AsideRecord> aside;

 private:
  c4_Strategy* strategy_;
};

// An image of `size` bytes where byte i is (i * 7 + i / 251) & 0xFF, so
// that misplaced segments show.
std::vector<uint8_t> ColumnTestPattern(int size);

#endif  // DORVANE_TESTING_COLUMN_TEST_HOME_H_
