// A randomized model test of views: a long, seeded sequence of row
// inserts, removals, moves, relocations, cell writes and partial byte
// changes on a view of every type, checked after every step against a
// plain in-memory model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/field_def.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/sequence.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"

namespace {

const c4_IntProp iProp("i");
const c4_Prop lProp('L', "l");
const c4_Prop fProp('F', "f");
const c4_Prop dProp('D', "d");
const c4_StringProp tProp("t");
const c4_BytesProp bProp("b");
const c4_ViewProp vProp("v");
const c4_IntProp xProp("x");  // the subviews' column

enum Column { kI, kL, kF, kD, kT, kB, kV, kColumns };

// The expected content of one view row. Its default member values must equal what the engine reads
// from a cell that was never written, because insertAt and setAtGrow store rows whose unset
// columns keep these defaults on both sides.
struct ModelRow {
  int32_t i = 0;
  int64_t l = 0;
  float f = 0;
  double d = 0;
  std::string t;
  std::string b;
  std::vector<int> v;
};

using Model = std::vector<ModelRow>;

// Deterministic on every platform: raw engine output, no distributions.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Returns a value in [0, n), and 0 when n is 0 or negative, so callers may pass rows() on an
  // empty model without a special case.
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(engine_() % n); }
  bool chance(int percent) { return below(100) < percent; }
  uint64_t bits() { return (uint64_t{engine_()} << 32) | engine_(); }

 private:
  std::mt19937 engine_;
};

class ViewModelTest : public ::testing::Test {
 protected:
  // --- random values ---

  int32_t randomInt() {
    // Half the draws come from this table of edge values, where below(9) reaches each of its nine
    // entries; the rest take the low 32 bits of bits().
    static const int32_t kInts[] = {0,    1,     -1,        7,        100,
                                    -129, 40000, INT32_MAX, INT32_MIN};
    return random_.chance(50) ? kInts[random_.below(9)]
                              : static_cast<int32_t>(random_.bits());
  }
  std::string randomText() {
    std::string text;
    // Texts are 0 to 12 letters from a–f in either case, so different rows often share a text, and
    // checkFind's case-insensitive matching gets both hits and near misses.
    const int n = random_.below(13);
    for (int k = 0; k < n; ++k)
      text += static_cast<char>((random_.chance(50) ? 'a' : 'A') +
                                random_.below(6));
    return text;
  }
  std::string randomBytes() {
    // About 3% of values are 4097 to 9096 bytes long so that some values exceed 4096 bytes; the
    // rest are 0 to 30 bytes of any byte value, including zero.
    const int n =
        random_.chance(3) ? 4097 + random_.below(5000) : random_.below(31);
    std::string bytes(static_cast<size_t>(n), '\0');
    for (char& c : bytes) c = static_cast<char>(random_.below(256));
    return bytes;
  }
  std::vector<int> randomInts() {
    // Subviews hold 0 to 3 values in [-500, 499].
    std::vector<int> values(static_cast<size_t>(random_.below(4)));
    for (int& x : values) x = random_.below(1000) - 500;
    return values;
  }

  // Sets column c of both a model row and an engine row to a new value.
  void setRandom(int c, ModelRow& m, c4_RowCursor row) {
    // Each case stores the same value into the model first and then writes that model value
    // through the engine, so checkAll can compare exactly.
    switch (c) {
      case kI:
        m.i = randomInt();
        c4_CellRef(row, iProp).setInt(m.i);
        break;
      case kL:
        m.l = static_cast<int64_t>(random_.bits());
        c4_CellRef(row, lProp).setLong(m.l);
        break;
      case kF:
        // Quarters in [-500, 499.75] are exact in a float, so the read-back value equals m.f bit
        // for bit.
        m.f = static_cast<float>(random_.below(4000) - 2000) / 4;
        c4_CellRef(row, fProp).setFloat(m.f);
        break;
      case kD:
        // Shifting out 11 bits leaves 53, which a double holds exactly; the division by 3 rounds,
        // but the rounded value is what both sides store.
        m.d = static_cast<double>(random_.bits() >> 11) / 3;
        c4_CellRef(row, dProp).setDouble(m.d);
        break;
      case kT:
        m.t = randomText();
        c4_CellRef(row, tProp).setText(m.t.c_str());
        break;
      case kB:
        m.b = randomBytes();
        c4_CellRef(row, bProp).setBytes(bytesOf(m.b));
        break;
      default:
        m.v = randomInts();
        c4_CellRef(row, vProp).setView(viewOfInts(xProp, m.v));
        break;
    }
  }

  // A detached row with some of the columns set (the rest default).
  c4_RowValue randomRow(ModelRow& m) {
    // Each column is set with a 70% chance; the columns left alone stay at ModelRow's defaults,
    // which match the engine's defaults.
    c4_RowValue row;
    for (int c = 0; c < kColumns; ++c)
      if (random_.chance(70)) setRandom(c, m, row.cursor());
    return row;
  }

  // --- steps: each changes view_ and model_ alike ---

  void insertRows() {
    ModelRow m;
    const c4_RowValue row = randomRow(m);
    // pos may equal rows(), which appends; the model inserts count copies of the same row, just as
    // the view does.
    const int pos = random_.below(rows() + 1);
    const int count = 1 + random_.below(3);
    view_.insertAt(pos, row, count);
    model_.insert(model_.begin() + pos, static_cast<size_t>(count), m);
  }

  void removeRows() {
    if (rows() == 0) return;
    const int pos = random_.below(rows());
    // The count is clipped to the rows left; e.g. with 5 rows and pos 4 only one row is removed.
    const int count = std::min(1 + random_.below(3), rows() - pos);
    view_.removeAt(pos, count);
    model_.erase(model_.begin() + pos, model_.begin() + pos + count);
  }

  void moveRow() {
    if (rows() == 0) return;
    const int from = random_.below(rows());
    // to counts positions before the row is taken out, so after erasing `from` a later target
    // shifts down by one. For example, from 1 to 4 in ABCDE gives ACDBE; from == to and to == from
    // + 1 leave the order as it was.
    const int to = random_.below(rows() + 1);
    view_.moveRow(from, to);
    if (from == to) return;
    const ModelRow m = model_[static_cast<size_t>(from)];
    model_.erase(model_.begin() + from);
    model_.insert(model_.begin() + (from < to ? to - 1 : to), m);
  }

  void relocateRows() {
    if (rows() == 0) return;
    const int from = random_.below(rows());
    // count ranges from 0 to the rows left after from, so the block always fits inside the view.
    const int count = random_.below(rows() - from + 1);
    const int pos = random_.below(rows() + 1);
    // A second handle on the same sequence, so the rows move within the one view.
    c4_ViewHandle same = view_;
    ASSERT_TRUE(view_.relocateRows(from, count, same, pos));
    // A target strictly inside the block leaves every row where it was; pos == from or pos == from
    // + count also change nothing, and the general path below yields the same order for them.
    if (pos > from && pos < from + count) return;  // stays in place
    const Model block(model_.begin() + from, model_.begin() + from + count);
    model_.erase(model_.begin() + from, model_.begin() + from + count);
    // The erase shifts later targets down by count; e.g. from 1, count 1, pos 4 in ABCDE puts B at
    // 3, giving ACDBE.
    const int at = pos > from ? pos - count : pos;
    model_.insert(model_.begin() + at, block.begin(), block.end());
  }

  void writeCell() {
    if (rows() == 0) return;
    const int r = random_.below(rows());
    setRandom(random_.below(kColumns), model_[static_cast<size_t>(r)],
              view_.row(r));
  }

  void setAtGrow() {
    ModelRow m;
    const c4_RowValue row = randomRow(m);
    // The index may be up to two past the end; resize fills the gap with default rows, as the
    // view's own growth does, before the new row is stored at index.
    const int index = random_.below(rows() + 3);
    view_.setAtGrow(index, row);
    if (index >= rows()) model_.resize(static_cast<size_t>(index) + 1);
    model_[static_cast<size_t>(index)] = m;
  }

  void copyRow() {
    if (rows() == 0) return;
    const int from = random_.below(rows());
    const int to = random_.below(rows());
    // Copies every cell of row from into row to; from and to may be the same row.
    view_.sequence()->setRowFrom(to, view_.row(from));
    model_[static_cast<size_t>(to)] = model_[static_cast<size_t>(from)];
  }

  void modifyBytes() {
    if (rows() == 0) return;
    const int r = random_.below(rows());
    std::string& value = model_[static_cast<size_t>(r)].b;
    // The offset can be up to 3 bytes past the end, and diff from -10 to 10 asks for bytes to be
    // inserted (positive) or removed (negative) at the write.
    const int offset = random_.below(static_cast<int>(value.size()) + 4);
    const std::string bytes = randomBytes().substr(0, 20);
    const int diff = random_.below(21) - 10;
    ASSERT_TRUE(view_.cell(r, bProp).modify(bytesOf(bytes), offset, diff));
    // The same change as string operations (see cell_ref_test.cpp).
    const int64_t n = static_cast<int64_t>(bytes.size());
    const int64_t total = static_cast<int64_t>(value.size());
    // over > 0 means the written bytes reach past the current end; d is then at least over, so d -
    // over below is never negative.
    const int64_t over = offset + n - total;
    const int64_t d = std::max<int64_t>(diff, over);
    if (over > 0) {
      // The value is cut or zero-padded to offset, then gets the bytes and d - over extra zeros.
      // For example, size 5, offset 7, 2 bytes, diff 6: over is 4, d is 6, and the result is 5 + 2
      // + 2 + 2 = 11 bytes.
      value.resize(static_cast<size_t>(offset), '\0');
      value += bytes + std::string(static_cast<size_t>(d - over), '\0');
      return;
    }
    // tail is where the old bytes resume, and it never exceeds total because d ≥ over. For
    // example, "abcdefgh" with "XY" at 2: diff 0 gives abXYefgh, diff 1 gives abXYdefgh, diff -2
    // gives abXYgh, and diff 5 gives abXY, three zeros, then cdefgh.
    const int64_t tail = offset + n - std::min(d, n);
    value =
        value.substr(0, static_cast<size_t>(offset)) + bytes +
        std::string(static_cast<size_t>(std::max<int64_t>(d - n, 0)), '\0') +
        (tail < total ? value.substr(static_cast<size_t>(tail)) : "");
  }

  // --- checks ---

  void checkAccess() {
    if (rows() == 0) return;
    const int r = random_.below(rows());
    const std::string& value = model_[static_cast<size_t>(r)].b;
    const int size = static_cast<int>(value.size());
    // Offset and length each range up to one past the size; a length of 0 reads to the end, an
    // offset at or past the end reads nothing, and substr clips longer lengths, e.g. size 5,
    // offset 3, length 4 gives 2 bytes.
    const int offset = random_.below(size + 2);
    const int length = random_.below(size + 2);
    const std::string expected =
        offset >= size ? ""
                       : value.substr(static_cast<size_t>(offset),
                                      length == 0 ? std::string::npos : length);
    EXPECT_EQ(stringOf(view_.cell(r, bProp).access(offset, length, false)),
              expected);
  }

  static std::string upper(std::string text) {
    for (char& c : text)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  void checkFind() {
    if (rows() == 0) return;
    // The key is an existing row's text, so the expected index is always a row: the first one
    // whose text matches ignoring case, which may come before the row the key was taken from.
    const std::string key =
        upper(model_[static_cast<size_t>(random_.below(rows()))].t);
    int expected = -1;
    for (int r = 0; r < rows() && expected < 0; ++r)
      if (upper(model_[static_cast<size_t>(r)].t) == key) expected = r;
    EXPECT_EQ(view_.find(c4_RowValue::of(tProp, key.c_str())), expected);
  }

  // The whole view against the model.
  void checkAll(int step) {
    // Exact comparisons throughout; float and double values are stored exactly as the model holds
    // them, and the step and row in each message locate the first divergence.
    ASSERT_EQ(view_.rowCount(), rows()) << "step " << step;
    for (int r = 0; r < rows(); ++r) {
      const ModelRow& m = model_[static_cast<size_t>(r)];
      const c4_RowCursor row = view_.row(r);
      ASSERT_EQ(c4_CellRef(row, iProp).asInt(), m.i) << step << " " << r;
      ASSERT_EQ(c4_CellRef(row, lProp).asLong(), m.l) << step << " " << r;
      ASSERT_EQ(c4_CellRef(row, fProp).asFloat(), m.f) << step << " " << r;
      ASSERT_EQ(c4_CellRef(row, dProp).asDouble(), m.d) << step << " " << r;
      ASSERT_EQ(c4_CellRef(row, tProp).asText(), m.t) << step << " " << r;
      ASSERT_EQ(stringOf(c4_CellRef(row, bProp).asBytes()), m.b)
          << step << " " << r;
      ASSERT_EQ(intsOf(c4_CellRef(row, vProp).asView(), xProp), m.v)
          << step << " " << r;
    }
  }

  int rows() const { return static_cast<int>(model_.size()); }

  // A fixed seed with raw engine output makes every run replay the same 3000 steps.
  Random random_{20261216};
  // A free-standing table whose columns match the properties above in name and type, with v a
  // subview of one integer column x; it starts with no rows, as model_ does.
  c4_ViewHandle view_{new c4_HandlerSeq(
      c4_FieldDef::parseRoot("i:I,l:L,f:F,d:D,t:S,b:B,v[x:I]"))};
  Model model_;
};

}  // namespace

TEST_F(ViewModelTest, RandomStepsMatchAPlainModel) {
  const int kSteps = 3000;
  for (int step = 0; step < kSteps; ++step) {
    // Keep the view between a few and about forty rows.
    const int pick = random_.below(100) + (rows() > 40 ? 20 : 0);
    if (pick < 20) {
      insertRows();
    } else if (pick < 30) {
      moveRow();
    } else if (pick < 38) {
      relocateRows();
    } else if (pick < 60) {
      writeCell();
    } else if (pick < 64) {
      setAtGrow();
    } else if (pick < 69) {
      copyRow();
    } else if (pick < 77) {
      modifyBytes();
    } else if (pick < 82) {
      checkAccess();
    } else if (pick < 87) {
      checkFind();
    } else {
      removeRows();
    }
    // An ASSERT inside a helper returns only from that helper; this check ends the test instead of
    // running more steps on a view already known to differ.
    if (HasFatalFailure()) return;
    checkAll(step);
    if (HasFatalFailure()) return;
  }
}
