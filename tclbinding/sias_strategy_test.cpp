// Tests of SiasStrategy on its own: transfers on a cell in pieces, growth,
// refused positions, and the direct mapping of a cell that lies unchanged
// in a mapped datafile.

#include "tclbinding/sias_strategy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/byte_buf.h"
#include "core/cell_ref.h"

namespace {

// A bytes property named b, matching the b:B column of every layout below.
const c4_Prop kBytes('B', "b");

// A storage in memory with one view of one bytes cell.
struct CellFixture {
  explicit CellFixture(const std::string& value) {
    view = storage.getAs("v[b:B]");
    view.setRowCount(1);
    view.cell(0, kBytes).setBytes(c4_ByteBuf(value.data(), int(value.size())));
  }
  std::string value() const {
    const c4_ByteBuf bytes = view.cell(0, kBytes).asBytes();
    return std::string(reinterpret_cast<const char*>(bytes.data()),
                       size_t(bytes.size()));
  }
  c4_StorageRoot storage;
  c4_ViewHandle view;
};

// Reading 10000 bytes in 4096-byte pieces gives 4096, 4096, then 10000 - 8192 = 1808, then 0 at
// the end; a read from 9998 gets the last 2 bytes and leaves the position at the end.
TEST(SiasStrategy, ReadsInPiecesThenNothing) {
  CellFixture cell(std::string(10000, 'x'));
  SiasStrategy s(cell.storage, cell.view, kBytes, 0);
  std::vector<char> buf(4096);
  std::vector<int> counts;
  for (int i = 0; i < 4; ++i)
    counts.push_back(s.dataRead(-1, buf.data(), 4096));
  EXPECT_EQ(counts, (std::vector<int>{4096, 4096, 1808, 0}));
  EXPECT_EQ(s.dataRead(9998, buf.data(), 4096), 2);
  EXPECT_EQ(s.position(), 10000);
  EXPECT_EQ(s.fileSize(), 10000);
}

TEST(SiasStrategy, WritesAppendGrowAndRefuse) {
  CellFixture cell("");
  SiasStrategy s(cell.storage, cell.view, kBytes, 0);
  s.dataWrite(-1, "abc", 3);
  s.dataWrite(-1, "de", 2);
  EXPECT_EQ(cell.value(), "abcde");
  // A limit of 0 changes nothing; a limit of 100 grows the 5-byte cell by an empty write at
  // position 100.
  s.dataCommit(0);
  EXPECT_EQ(cell.value().size(), 5u);
  s.dataCommit(100);
  EXPECT_EQ(cell.value().size(), 100u);
  EXPECT_EQ(s.failure, 0);
  // Positions below 0 and beyond what a cell can hold never reach the
  // engine.
  char buf[4];
  EXPECT_EQ(s.dataRead(-5, buf, 4), -1);
  // With the strategy's own position at -3, the write reaches writeAt with pos -3 and is refused,
  // which adds to failure and leaves the position where it was.
  s.setPosition(-3);
  s.dataWrite(-1, "x", 1);
  EXPECT_EQ(s.failure, 1);
  // Position 2^31 is past INT_MAX, so the read loop never runs and returns 0, and the write fails
  // because pos + len exceeds the limit.
  s.setPosition(int64_t(1) << 31);
  EXPECT_EQ(s.dataRead(-1, buf, 4), 0);
  s.dataWrite(-1, "x", 1);
  EXPECT_EQ(s.failure, 2);
  EXPECT_EQ(cell.value().size(), 100u);
}

TEST(SiasStrategy, CellsThatAreGoneFailEveryTransfer) {
  CellFixture cell("abc");
  SiasStrategy row(cell.storage, cell.view, kBytes, 0);
  bool alive = true;
  SiasStrategy closed(cell.storage, cell.view, kBytes, 0);
  // The liveness test is asked before the row check, so this strategy fails while its row still
  // exists.
  closed.setLiveness([&alive] { return alive; });
  alive = false;
  char buf[4];
  EXPECT_EQ(closed.dataRead(0, buf, 3), -1);
  closed.dataWrite(0, "x", 1);
  EXPECT_EQ(closed.failure, 1);
  // Removing row 0 leaves the other strategy's row index outside the view, so its transfers fail
  // and fileSize reports -1.
  cell.view.removeAt(0);
  EXPECT_EQ(row.dataRead(0, buf, 3), -1);
  row.dataWrite(0, "x", 1);
  EXPECT_EQ(row.failure, 1);
  EXPECT_EQ(row.fileSize(), -1);
}

TEST(SiasStrategy, UnchangedCellOfAMappedFileIsMappedDirectly) {
  char path[] = "/tmp/sias-strategy-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string big(100000, 'm');
  {
    c4_StorageRoot db(path, c4_OpenMode::kReadWrite);
    c4_ViewHandle v = db.getAs("v[b:B]");
    v.setRowCount(2);
    v.cell(0, kBytes).setBytes(c4_ByteBuf(big.data(), int(big.size())));
    v.cell(1, kBytes).setBytes(c4_ByteBuf("tiny", 4));
    ASSERT_TRUE(db.commit());
  }
  {
    // Reopened read-only from the committed file; the next assertion requires the storage's
    // strategy to be mapped.
    c4_StorageRoot db(path, c4_OpenMode::kReadOnly);
    c4_ViewHandle v = db.view("v");
    const c4_Strategy* beneath = db.strategy();
    ASSERT_TRUE(beneath->isMapped());
    SiasStrategy s(db, v, kBytes, 0);
    ASSERT_TRUE(s.isMapped());
    EXPECT_EQ(s.dataSize, 100000);
    EXPECT_GE(s.mapStart, beneath->mapStart);
    EXPECT_LE(s.mapStart + s.dataSize, beneath->mapStart + beneath->dataSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.mapStart), 100000),
              big);
    s.resetFileMapping();
    EXPECT_FALSE(s.isMapped());
    EXPECT_EQ(s.fileSize(), 100000);
    // A changed value lives in memory.
    ASSERT_TRUE(v.cell(1, kBytes).setBytes(c4_ByteBuf("changed", 7)));
    SiasStrategy changed(db, v, kBytes, 1);
    EXPECT_FALSE(changed.isMapped());
    EXPECT_EQ(changed.fileSize(), 7);
  }
  unlink(path);
}

}  // namespace
