// Tests of whole datafiles through streams: a saved stream is a datafile
// that opens from a file and loads into another storage, in either byte
// order; streams that are short, hold something else or fail to take the
// bytes have defined outcomes.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/view_handle.h"
#include "persist/persist.h"
#include "persist/records/header.h"
#include "persist/storage_root.h"
#include "testing/datafile_image.h"
#include "testing/persist_dump.h"
#include "testing/persist_memory_stream.h"
#include "testing/persist_sample.h"
#include "testing/scratch_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const PersistSample kSample = {25, 8, 30000};

// A committed sample storage and what it holds.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c4_StorageRoot db(file_.path(), c4_OpenMode::kReadWrite);
    FillSample(db, kSample);
    ASSERT_TRUE(db.commit());
    ChangeSample(db, kSample, 1);
    ASSERT_TRUE(db.commit());
    content_ = DumpStorage(db);
  }

  Bytes saved() {
    c4_StorageRoot db(file_.path(), c4_OpenMode::kReadOnly);
    PersistMemoryStream stream;
    EXPECT_TRUE(db.saveTo(stream));
    return stream.bytes;
  }

  ScratchFile file_;
  std::string content_;
};

TEST_F(StreamTest, SavedStreamOpensAsAFile) {
  const Bytes bytes = saved();
  // Header with the total length, then the end records at the end.
  const c4_Header header(bytes.data());
  EXPECT_TRUE(header.isHeader());
  EXPECT_EQ(header.length(), bytes.size());
  ScratchFile copy;
  copy.write(bytes);
  EXPECT_EQ(DumpFile(copy.path()), content_);
  // Packed: a stream is never longer than the file it came from.
  EXPECT_LE(bytes.size(), file_.read().size());
}

TEST_F(StreamTest, StreamLoadsIntoAnotherStorage) {
  PersistMemoryStream stream(saved());
  stream.chunk = 777;  // reads come in pieces
  ScratchFile other;
  {
    c4_StorageRoot db(other.path(), c4_OpenMode::kReadWrite);
    db.getAs("old[x:I]").setRowCount(3);
    ASSERT_TRUE(db.loadFrom(stream));
    // The old view is no longer described; the commit drops it.
    EXPECT_EQ(DumpStorage(db).substr(0, content_.find('=')),
              content_.substr(0, content_.find('=')));
    EXPECT_EQ(DumpView(db.view("items")),
              DumpView(c4_StorageRoot(file_.path(), c4_OpenMode::kReadOnly)
                           .view("items")));
    ASSERT_TRUE(db.commit());
  }
  EXPECT_EQ(DumpFile(other.path()), content_);
}

TEST_F(StreamTest, SavingKeepsTheStorageCommittable) {
  c4_StorageRoot db(file_.path(), c4_OpenMode::kReadWrite);
  ChangeSample(db, kSample, 2);
  PersistMemoryStream stream;
  ASSERT_TRUE(db.saveTo(stream));
  const std::string changed = DumpStorage(db);
  ASSERT_TRUE(db.commit());
  EXPECT_EQ(DumpFile(file_.path()), changed);
  ScratchFile copy;
  copy.write(stream.bytes);
  EXPECT_EQ(DumpFile(copy.path()), changed);
}

TEST_F(StreamTest, ShortOrForeignStreamsLoadNothing) {
  const Bytes bytes = saved();
  Bytes legacy = bytes;
  legacy[3] = 0x80;
  Bytes tooLong = bytes;
  tooLong[4] = 0x7F;  // the header claims far more than follows
  Bytes tiny = DatafileImage().header(0, 24).bytes();
  tiny.resize(24);
  Bytes huge = DatafileImage().header(0, 0x80000000u).bytes();
  Bytes damaged = bytes;
  damaged[damaged.size() - 1] ^= 0x40;  // the root record's position
  const struct {
    const char* name;
    Bytes bytes;
  } kCases[] = {
      {"empty", {}},
      {"half a header", Bytes(bytes.begin(), bytes.begin() + 4)},
      {"header only", Bytes(bytes.begin(), bytes.begin() + 8)},
      {"one byte short", Bytes(bytes.begin(), bytes.end() - 1)},
      {"not a header", Bytes(100, 'x')},
      {"legacy header", legacy},
      {"length beyond the stream", tooLong},
      {"too short for a datafile", tiny},
      {"beyond 2 GiB", huge},
      {"damaged end records", damaged},
  };
  for (const auto& c : kCases) {
    PersistMemoryStream stream(c.bytes);
    c4_StorageRoot db;
    db.getAs("keep[x:I]").setRowCount(1);
    EXPECT_FALSE(db.loadFrom(stream)) << c.name;
    EXPECT_EQ(DumpStorage(db), "keep[x:I]=[keep:V]{[x:I]{0}}") << c.name;
  }
}

// A stream that ends or fails at any point, or delivers any byte changed,
// either loads or leaves the storage exactly as it was; it is never read
// beyond the datafile it holds.
TEST(PersistStreamTest, BrokenStreamsLeaveTheStorageAsItWas) {
  c4_StorageRoot source;
  FillSample(source, {3, 2, 300});
  PersistMemoryStream saved;
  ASSERT_TRUE(source.saveTo(saved));
  const Bytes bytes = saved.bytes;
  const std::string before = "keep[x:I]=[keep:V]{[x:I]{0}}";
  auto expectUnchangedUnlessLoaded = [&](PersistMemoryStream& stream,
                                         const std::string& what) {
    c4_StorageRoot db;
    db.getAs("keep[x:I]").setRowCount(1);
    if (!db.loadFrom(stream)) {
      EXPECT_EQ(DumpStorage(db), before) << what;
    }
  };
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    PersistMemoryStream shortStream(Bytes(bytes.begin(), bytes.begin() + cut));
    c4_StorageRoot db;
    db.getAs("keep[x:I]").setRowCount(1);
    EXPECT_FALSE(db.loadFrom(shortStream)) << "ends at " << cut;
    EXPECT_EQ(DumpStorage(db), before) << "ends at " << cut;

    PersistMemoryStream failing(bytes);
    failing.readFailAt = int64_t(cut);
    failing.chunk = 333;
    c4_StorageRoot db2;
    db2.getAs("keep[x:I]").setRowCount(1);
    EXPECT_FALSE(db2.loadFrom(failing)) << "fails at " << cut;
    EXPECT_EQ(DumpStorage(db2), before) << "fails at " << cut;
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    Bytes changed = bytes;
    changed[at] ^= 0xA5;
    PersistMemoryStream stream(changed);
    expectUnchangedUnlessLoaded(stream, "byte " + std::to_string(at));
  }
  // Bytes after the datafile stay in the stream.
  Bytes followed = bytes;
  followed.insert(followed.end(), {'t', 'a', 'i', 'l'});
  PersistMemoryStream stream(followed);
  stream.chunk = 1 << 20;
  c4_StorageRoot db;
  ASSERT_TRUE(db.loadFrom(stream));
  EXPECT_EQ(stream.readPos, bytes.size());
  EXPECT_EQ(DumpStorage(db), DumpStorage(source));
}

TEST_F(StreamTest, FailingStreamReportsFalse) {
  const size_t size = saved().size();
  for (int64_t limit :
       {int64_t(0), int64_t(8), int64_t(size / 2), int64_t(size - 8)}) {
    c4_StorageRoot db(file_.path(), c4_OpenMode::kReadOnly);
    PersistMemoryStream stream;
    stream.writeLimit = limit;
    EXPECT_FALSE(db.saveTo(stream)) << limit;
  }
}

TEST(PersistStreamTest, ExampleStreamIsTheExampleDatafile) {
  ScratchFile file;
  file.write(DatafileImage::example45());
  c4_StorageRoot db(file.path(), c4_OpenMode::kReadOnly);
  PersistMemoryStream stream;
  ASSERT_TRUE(db.saveTo(stream));
  EXPECT_EQ(stream.bytes, DatafileImage::example45());
}

TEST(PersistStreamTest, OtherByteOrderTravelsThroughStreams) {
  // A storage whose datafile says "LJ": the stream keeps that order.
  ScratchFile file;
  {
    c4_StorageRoot db(file.path(), c4_OpenMode::kReadWrite);
    db.getAs("v[a:I,d:D]").setRowCount(1);
    db.view("v").cell(0, c4_IntProp("a")).setInt(100000);
    db.view("v").cell(0, c4_Prop('D', "d")).setDouble(2.5);
    ASSERT_TRUE(db.commit());
  }
  // Rewrite it in the other order by hand: swap the two column values.
  c4_StorageRoot native(file.path(), c4_OpenMode::kReadOnly);
  PersistMemoryStream stream;
  ASSERT_TRUE(native.saveTo(stream));
  const std::string content = DumpStorage(native);
  Bytes bytes = stream.bytes;
  // Columns: a (4 bytes) at 8, d (8 bytes) at 12.
  ASSERT_EQ(bytes[0], 'J');
  std::swap(bytes[0], bytes[1]);
  std::reverse(bytes.begin() + 8, bytes.begin() + 12);
  std::reverse(bytes.begin() + 12, bytes.begin() + 20);
  PersistMemoryStream flipped(bytes);
  c4_StorageRoot loaded;
  ASSERT_TRUE(loaded.loadFrom(flipped));
  EXPECT_EQ(DumpStorage(loaded), content);
  c4_HandlerSeq* root = c4_Persist::loadFromStream(flipped);
  EXPECT_EQ(root, nullptr);  // the stream is used up
  flipped.readPos = 0;
  c4_StorageRoot direct(c4_ViewHandle(c4_Persist::loadFromStream(flipped)));
  PersistMemoryStream again;
  ASSERT_TRUE(direct.saveTo(again));
  EXPECT_EQ(again.bytes, bytes);
}

}  // namespace
