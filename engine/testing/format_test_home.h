// Test support for type formats and stored tables: a storage home over a
// datafile image in memory, a save walk that commits tables into that
// image in two passes as a real commit does, and builders for hand-made
// structure bytes.

#ifndef DORVANE_TESTING_FORMAT_TEST_HOME_H_
#define DORVANE_TESTING_FORMAT_TEST_HOME_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/column_data.h"
#include "core/format_home.h"
#include "persist/formats/format_walk.h"
#include "testing/image_strategy.h"

class c4_HandlerSeq;

// A home whose datafile is an ImageStrategy (not mapped). The image starts
// with 8 header bytes, so every column position is positive.
class FormatTestHome : public c4_FormatHome {
 public:
  explicit FormatTestHome(std::vector<uint8_t> image = {});

  c4_Strategy* strategy() override { return &strategy_; }
  void occupySpace(int position, int length) override {
    occupied.emplace_back(position, length);
  }
  bool hasAside(int) override { return false; }
  int lookupAside(int) override { return 0; }
  void applyAside(int, c4_ColumnData&) override {}
  c4_Persist* persist() override { return nullptr; }
  void doAutoCommit() override { ++autoCommits; }

  // The legacy stream is a separate run of numbers given by the test.
  void setLegacyStream(std::vector<uint8_t> bytes);
  int32_t fetchOldValue() override;
  bool fetchOldLocation(c4_ColumnData& column) override;
  bool legacyFailed() override { return legacyFailed_; }

  ImageStrategy& image() { return strategy_; }
  const std::vector<uint8_t>& bytes() const { return strategy_.bytes(); }

  std::vector<std::pair<int, int>> occupied;
  int autoCommits = 0;

 private:
  ImageStrategy strategy_;
  std::vector<uint8_t> legacy_;
  int legacyAt_ = 0;
  bool legacyFailed_ = false;
};

// A save walk that commits into a FormatTestHome's image: the first pass
// lays columns out one after another at the end of the image, the second
// writes the changed ones there (or, serializing, every one, leaving the
// tables' own locations alone). It checks that both passes make the same
// calls with the same sizes.
class FormatTestWalk : public c4_FormatWalk {
 public:
  explicit FormatTestWalk(FormatTestHome& home, bool serial = false);

  void storeValue(int32_t n) override;
  c4_ColumnData* setWalkColumn(c4_ColumnData* column) override;
  bool commitColumn(c4_ColumnData& column) override;
  void commitSequence(c4_HandlerSeq& seq, bool withDescription) override;
  bool serializing() const override { return serial_; }
  bool repeatingPass() const override { return !firstPass_; }

  // Commits a root table and returns its structure bytes (the root's
  // sequence stream with description).
  std::vector<uint8_t> commitRoot(c4_HandlerSeq& root);
  // Commits a table's sequence stream without description.
  std::vector<uint8_t> commitTable(c4_HandlerSeq& table);

  // The second pass made the same column commits as the first.
  bool passesAgreed() const { return agreed_; }
  // Columns written in the last commit.
  int columnsWritten() const { return written_; }

 private:
  std::vector<uint8_t> commit(c4_HandlerSeq& seq, bool withDescription);

  FormatTestHome& home_;
  c4_ColumnData* column_ = nullptr;
  bool serial_;
  bool firstPass_ = true;
  bool agreed_ = true;
  int next_ = 0;
  int written_ = 0;
  std::vector<std::pair<int, int>> positions_;  // (position, size)
  size_t readIndex_ = 0;
};

// Structure bytes by hand: numbers and raw bytes appended in order.
class StructureBytes {
 public:
  StructureBytes& num(int32_t value);
  // A column location: size, then position when size > 0.
  StructureBytes& loc(int32_t size, int32_t position);
  StructureBytes& text(const std::string& text);  // length, then bytes
  StructureBytes& raw(const std::vector<uint8_t>& bytes);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The bytes of a column.
std::vector<uint8_t> ColumnBytes(c4_ColumnData& column);

#endif  // DORVANE_TESTING_FORMAT_TEST_HOME_H_
