// TestTable: a minimal concrete sequence for tests: one TestColumn per
// property, columns added as properties are used. Rows are read and
// written through the shared c4_Sequence algorithms.

#ifndef DORVANE_TESTING_TEST_TABLE_H_
#define DORVANE_TESTING_TEST_TABLE_H_

#include <memory>
#include <string>
#include <vector>

#include "core/prop.h"
#include "core/sequence.h"
#include "testing/test_column.h"

class TestTable : public c4_Sequence {
 public:
  int rowCount() override { return rows_; }
  int handlerCount() override { return static_cast<int>(columns_.size()); }
  c4_Handler* handlerAt(int column) override {
    return columns_[static_cast<size_t>(column)].get();
  }
  c4_Sequence* handlerOwner(int) override { return this; }
  int appendHandler(c4_Handler* handler) override;
  c4_Handler* makeHandler(const c4_Prop& prop) override;
  void setRowCount(int count) override { rows_ = count; }

  TestColumn* column(int index) {
    return static_cast<TestColumn*>(handlerAt(index));
  }

 private:
  std::vector<std::unique_ptr<c4_Handler>> columns_;
  int rows_ = 0;
};

// Value helpers for tests.
c4_ByteBuf intValue(int32_t value);
c4_ByteBuf textValue(const char* text);  // the characters and a NUL
int32_t readInt(c4_Sequence& seq, int row, const c4_Prop& prop);
std::string readText(c4_Sequence& seq, int row, const c4_Prop& prop);

// Appends a row holding one text value per property (one-column tables
// are the common case in tests).
void appendText(c4_Sequence& seq, const c4_Prop& prop, const char* text);

#endif  // DORVANE_TESTING_TEST_TABLE_H_
