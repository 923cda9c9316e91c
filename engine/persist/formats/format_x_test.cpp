// Tests for the integer formats (I, L, F, D and unknown letters): round
// trips through a commit, default values, the exact bytes of a commit,
// byte order and damaged column sizes.

#include "persist/formats/format_x.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/value_batch.h"
#include "testing/datafile_image.h"
#include "testing/format_test_storage.h"
#include "testing/test_table.h"

namespace {

// Values as 8-byte patterns; 4-byte types use the low half.
struct TypeCase {
  char type;
  std::vector<c4_ByteBuf> values;
};

std::vector<TypeCase> typeCases() {
  return {
      {'I',
       {intValue(0), intValue(1), intValue(15), intValue(-1), intValue(1000),
        intValue(INT_MIN), intValue(INT_MAX)}},
      {'L', {longValue(0), longValue(INT64_MIN), longValue(1), longValue(-7)}},
      {'F', {floatValue(1.5f), floatValue(-0.25f), floatValue(0.0f)}},
      {'D', {doubleValue(0.0), doubleValue(-1e300), doubleValue(3.25)}},
  };
}

std::string hex(const c4_ByteBuf& value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < value.size(); ++i) {
    out += kDigits[value.data()[i] >> 4];
    out += kDigits[value.data()[i] & 15];
  }
  return out;
}

std::string cell(c4_Sequence& seq, int row, const c4_Prop& prop) {
  c4_ByteBuf value;
  seq.readCell(row, prop.propId(), value);
  return hex(value);
}

}  // namespace

TEST(FormatXTest, EveryIntegerTypeSurvivesACommit) {
  for (const TypeCase& c : typeCases()) {
    const c4_Prop prop(c.type, "n");
    FormatTestStorage storage;
    const std::string layout = std::string("v[n:") + c.type + "]";
    storage.setLayout(layout.c_str());
    c4_HandlerSeq& v = storage.view("v");
    v.resize(int(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i)
      v.writeCell(int(i), prop, c.values[i]);
    storage.commit();
    ASSERT_TRUE(storage.lastCommitAgreed()) << c.type;
    bool loaded = false;
    auto copy = storage.reopen(&loaded);
    ASSERT_TRUE(loaded) << c.type;
    c4_HandlerSeq& w = copy->view("v");
    ASSERT_EQ(w.rowCount(), int(c.values.size())) << c.type;
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(cell(w, int(i), prop), hex(c.values[i])) << c.type << i;
  }
}

TEST(FormatXTest, NewColumnsHoldZerosAndWideOnesHoldEveryRow) {
  const struct {
    char type;
    int valueBytes;
    int columnBytes;  // for 5 rows
  } cases[] = {{'I', 4, 0}, {'F', 4, 0}, {'L', 8, 40}, {'D', 8, 40}};
  for (const auto& c : cases) {
    c4_HandlerSeq* table = new c4_HandlerSeq();
    table->addRef();
    table->resize(5);
    const c4_Prop prop(c.type, "n");
    const std::string layout = std::string("n:") + c.type;
    table->applyLayout(c4_FieldDef::parseRoot(layout.c_str()));
    auto* format = dynamic_cast<c4_FormatX*>(table->handlerAt(0));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->column().columnSize(), c.columnBytes) << c.type;
    EXPECT_EQ(table->cellSize(4, prop.propId()), c.valueBytes) << c.type;
    EXPECT_EQ(cell(*table, 4, prop), std::string(2 * c.valueBytes, '0'));
    table->release();
  }
}

TEST(FormatXTest, CommitWritesTheExampleDatafileBytes) {
  FormatTestStorage storage;
  storage.setLayout("v[a:I]");
  c4_HandlerSeq& v = storage.view("v");
  v.resize(1);
  v.writeCell(0, c4_IntProp("a"), intValue(5));
  const std::vector<uint8_t> structure = storage.commit();
  const std::vector<uint8_t> example = DatafileImage::example45();
  EXPECT_EQ(structure,
            std::vector<uint8_t>(example.begin() + 18, example.begin() + 29));
  const std::vector<uint8_t>& image = storage.home().bytes();
  ASSERT_GE(image.size(), 18u);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 8, image.begin() + 18),
            std::vector<uint8_t>(example.begin() + 8, example.begin() + 18));
}

TEST(FormatXTest, SwapByteOrderReversesWideItems) {
  c4_HandlerSeq* table = new c4_HandlerSeq(c4_FieldDef::parseRoot("n:I"));
  table->addRef();
  const c4_IntProp n("n");
  table->resize(2);
  table->writeCell(0, n, intValue(0x1234));
  table->writeCell(1, n, intValue(-2));
  table->swapAllByteOrder();
  EXPECT_EQ(readInt(*table, 0, n), 0x3412);
  EXPECT_EQ(readInt(*table, 1, n), -257);  // 0xFFFE becomes 0xFEFF
  table->release();
}

TEST(FormatXTest, ColumnSizeWithoutAValidWidthReadsAsZeros) {
  // Rows and byte sizes for which no width exists, and one the table maps
  // to width 0.
  const struct {
    char type;
    int rows;
    int bytes;
  } cases[] = {{'I', 3, 7}, {'I', 2, 6}, {'L', 1, 4}, {'D', 3, 12}};
  std::vector<uint8_t> column(16, 0xAB);
  for (const auto& c : cases) {
    const std::string layout = std::string("v[n:") + c.type + "]";
    const auto v = StructureBytes().num(0).num(c.rows).loc(c.bytes, 45).bytes();
    std::vector<uint8_t> image = Concat(DatafileImage::example45(), column);
    const int vAt = int(image.size());
    FormatTestStorage damaged(Concat(image, v));
    ASSERT_TRUE(damaged.load(StructureBytes()
                                 .num(0)
                                 .text(layout)
                                 .num(1)
                                 .loc(int(v.size()), vAt)
                                 .bytes()));
    c4_HandlerSeq& view = damaged.view("v");
    ASSERT_EQ(view.rowCount(), c.rows);
    const c4_Prop prop(c.type, "n");
    const std::string zero(c.type == 'I' ? 8 : 16, '0');
    for (int row = 0; row < c.rows; ++row) {
      EXPECT_EQ(cell(view, row, prop), zero)
          << c.type << c.rows << "/" << c.bytes;
    }
  }
}

TEST(FormatXTest, ARunOfZerosIntoAnEmptyWideColumnStoresNothing) {
  // A long or double column is created at 64 bits; a copy from a column
  // that stores nothing for its rows (one run of zeros) keeps storing
  // nothing, while single zero rows still take 8 bytes each. Values
  // written afterwards widen the column and every row reads back.
  const struct {
    std::vector<int> runs;  // counts of zero rows, one batch run each
    int columnBytes;
  } cases[] = {{{1000000}, 0}, {{1}, 8}, {{1, 1, 1}, 24}};
  for (char type : {'L', 'D'}) {
    for (const auto& c : cases) {
      const std::string layout = std::string("n:") + type;
      c4_HandlerSeq* table =
          new c4_HandlerSeq(c4_FieldDef::parseRoot(layout.c_str()));
      table->addRef();
      auto& format = dynamic_cast<c4_FormatX&>(*table->handlerAt(0));
      c4_ValueBatch batch;
      int rows = 0;
      for (int count : c.runs) {
        batch.add(longValue(0), count);
        rows += count;
      }
      format.insertBatch(0, batch);
      EXPECT_EQ(format.column().rowCount(), rows) << type;
      EXPECT_EQ(format.column().columnSize(), c.columnBytes) << type << rows;
      format.setItem(rows - 1, longValue(-7));
      int length = 0;
      const void* last = format.getItem(rows - 1, length);
      EXPECT_EQ(hex(c4_ByteBuf(last, length, true)), hex(longValue(-7)));
      const void* first = format.getItem(0, length);
      if (rows > 1) {
        EXPECT_EQ(hex(c4_ByteBuf(first, length, true)), hex(longValue(0)));
      }
      table->release();
    }
  }
}

// Consecutive rows of one value are one run, which a copy takes in one
// step; a run ends at the first row that differs or at the count asked.
TEST(FormatXTest, RowsOfOneValueAreOneRun) {
  c4_HandlerSeq* table = new c4_HandlerSeq(c4_FieldDef::parseRoot("n:I"));
  table->addRef();
  auto& format = dynamic_cast<c4_FormatX&>(*table->handlerAt(0));
  const int values[] = {5, 5, 5, -1, -1, 0, 0, 0};
  for (int row = 0; row < 8; ++row)
    format.insertValues(row, intValue(values[row]), 1);
  const struct {
    int row;
    int count;
    int run;
  } cases[] = {{0, 8, 3}, {1, 7, 2}, {3, 5, 2},
               {5, 3, 3}, {0, 2, 2}, {7, 1, 1}};
  for (const auto& c : cases) {
    c4_ByteBuf value;
    EXPECT_EQ(format.fetchRun(c.row, c.count, value), c.run) << "row " << c.row;
    EXPECT_EQ(hex(value), hex(intValue(values[c.row]))) << "row " << c.row;
  }
  table->release();
}
