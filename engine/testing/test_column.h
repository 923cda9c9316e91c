// TestColumn: an in-memory column for tests of the shared sequence
// algorithms. Like the engine's integer columns, it hands out values of up
// to 8 bytes through one scratch buffer that the next read overwrites, so
// tests catch callers that keep such values without copying them. It also
// counts the calls that change it.

#ifndef DORVANE_TESTING_TEST_COLUMN_H_
#define DORVANE_TESTING_TEST_COLUMN_H_

#include <cstdint>
#include <vector>

#include "core/handler.h"

class TestColumn : public c4_Handler {
 public:
  explicit TestColumn(const c4_Prop& prop) : c4_Handler(prop) {}

  int valueSize(int row) override;
  const void* getItem(int row, int& length) override;
  void setItem(int row, const c4_ByteBuf& bytes) override;
  void insertValues(int row, const c4_ByteBuf& bytes, int count) override;
  void removeValues(int row, int count) override;

  int rows() const { return static_cast<int>(values_.size()); }
  int setItemCalls() const { return setItemCalls_; }
  int insertCalls() const { return insertCalls_; }

 private:
  std::vector<std::vector<uint8_t>> values_;
  uint8_t scratch_[8] = {};
  int setItemCalls_ = 0;
  int insertCalls_ = 0;
};

#endif  // DORVANE_TESTING_TEST_COLUMN_H_
