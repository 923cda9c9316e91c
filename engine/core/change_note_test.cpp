// Tests for change notification: the order of beforeChange and afterChange
// calls across a dependent and a dependent of that dependent, what each
// sees of the data, and the fields each kind of note carries.

#include "core/change_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dependent_list.h"
#include "testing/test_table.h"

namespace {

// A dependent that logs every notification with the origin's row count at
// that moment. With dependents of its own it passes each change on with a
// note of its own, as derived views do.
class LoggingDependent : public TestTable {
 public:
  LoggingDependent(const char* name, std::vector<std::string>& log)
      : name_(name), log_(log) {}

  c4_ChangeNote* beforeChange(c4_ChangeNote& note) override {
    record("before", note);
    if (dependents() == nullptr) return nullptr;
    auto* mine = new c4_ChangeNote(this);
    mine->startRemove(note.index(), note.count());
    return mine;
  }

  void afterChange(c4_ChangeNote& note) override { record("after", note); }

 private:
  void record(const char* when, const c4_ChangeNote& note) {
    log_.push_back(name_ + " " + when + " kind=" + std::to_string(note.kind()) +
                   " rows=" + std::to_string(note.origin()->rowCount()));
  }

  std::string name_;
  std::vector<std::string>& log_;
};

class ChangeNoteTest : public ::testing::Test {
 protected:
  ChangeNoteTest() {
    source_->addRef();
    for (const char* n : {"a", "b", "c"}) appendText(*source_, name_, n);
  }
  ~ChangeNoteTest() override { source_->release(); }

  c4_StringProp name_{"name"};
  std::vector<std::string> log_;
  TestTable* source_ = new TestTable();
};

}  // namespace

TEST_F(ChangeNoteTest, BeforeSeesOldDataAndAfterSeesNew) {
  LoggingDependent first("first", log_);
  LoggingDependent second("second", log_);
  source_->attachDependent(&first);
  source_->attachDependent(&second);

  source_->eraseRows(0, 2);

  const std::vector<std::string> expected = {
      "first before kind=3 rows=3", "second before kind=3 rows=3",
      "first after kind=3 rows=1", "second after kind=3 rows=1"};
  EXPECT_EQ(log_, expected);
  source_->detachDependent(&second);
  source_->detachDependent(&first);
}

TEST_F(ChangeNoteTest, ChangeTravelsDownLevelByLevel) {
  LoggingDependent middle("middle", log_);
  LoggingDependent leaf("leaf", log_);
  LoggingDependent sibling("sibling", log_);
  middle.addRef();  // as a view would: detaching the leaf must not free it
  source_->attachDependent(&middle);
  source_->attachDependent(&sibling);
  middle.attachDependent(&leaf);

  source_->eraseRows(1, 1);

  // The leaf hears about the change from the middle level's own note,
  // before the middle's sibling is told that it is done.
  const std::vector<std::string> expected = {
      "middle before kind=3 rows=3",  "leaf before kind=3 rows=0",
      "sibling before kind=3 rows=3", "middle after kind=3 rows=2",
      "leaf after kind=3 rows=0",     "sibling after kind=3 rows=2"};
  EXPECT_EQ(log_, expected);
  middle.detachDependent(&leaf);
  source_->detachDependent(&sibling);
  source_->detachDependent(&middle);
}

TEST_F(ChangeNoteTest, EveryRowChangeIsAnnounced) {
  struct Seen {
    int kind, index, count, propId;
    std::string bytes;
  };
  struct Recorder : TestTable {
    std::vector<Seen> seen;
    c4_ChangeNote* beforeChange(c4_ChangeNote& n) override {
      seen.push_back(
          {n.kind(), n.index(), n.count(), n.propId(),
           std::string(reinterpret_cast<const char*>(n.bytes().data()),
                       static_cast<size_t>(n.bytes().size()))});
      return nullptr;
    }
  } recorder;
  source_->attachDependent(&recorder);

  source_->writeCell(1, name_, textValue("x"));
  source_->setRowFrom(0, c4_RowCursor(source_, 2));
  source_->insertRowsAt(3, c4_RowCursor(source_, 0), 2);
  source_->moveRow(4, 0);
  source_->eraseRows(0, 1);
  source_->resize(source_->rowCount() + 1);

  ASSERT_EQ(recorder.seen.size(), 6u);
  const Seen& cell = recorder.seen[0];
  EXPECT_EQ(cell.kind, c4_ChangeNote::noteSetCell);
  EXPECT_EQ(cell.index, 1);
  EXPECT_EQ(cell.propId, name_.propId());
  EXPECT_EQ(cell.bytes, std::string("x", 2));
  EXPECT_EQ(recorder.seen[1].kind, c4_ChangeNote::noteSetRow);
  EXPECT_EQ(recorder.seen[2].kind, c4_ChangeNote::noteInsert);
  EXPECT_EQ(recorder.seen[2].count, 2);
  EXPECT_EQ(recorder.seen[3].kind, c4_ChangeNote::noteMove);
  EXPECT_EQ(recorder.seen[3].index, 4);
  EXPECT_EQ(recorder.seen[3].count, 0);  // the destination row
  EXPECT_EQ(recorder.seen[4].kind, c4_ChangeNote::noteRemove);
  EXPECT_EQ(recorder.seen[5].kind, c4_ChangeNote::noteInsert);
  source_->detachDependent(&recorder);
}

TEST_F(ChangeNoteTest, DependentKeepsItsSourceAlive) {
  LoggingDependent dependent("d", log_);
  source_->attachDependent(&dependent);
  EXPECT_EQ(source_->useCount(), 2);
  TestTable* source = source_;
  source_ = new TestTable();  // the fixture lets go of the old one
  source_->addRef();
  source->release();
  EXPECT_EQ(source->useCount(), 1);
  EXPECT_EQ(source->rowCount(), 3);
  source->detachDependent(&dependent);  // deletes the source (ASan checks)
}

TEST_F(ChangeNoteTest, NoDependentsNoNotes) {
  source_->eraseRows(0, 1);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(source_->dependents(), nullptr);
}

TEST(DependentListTest, RemoveMovesLastEntryIntoThePlace) {
  TestTable a, b, c;
  c4_DependentList list;
  list.add(&a);
  list.add(&b);
  list.add(&c);
  EXPECT_TRUE(list.remove(&a));
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.at(0), &c);
  EXPECT_EQ(list.at(1), &b);
  EXPECT_TRUE(list.remove(&a));  // absent: reports true
  EXPECT_TRUE(list.remove(&b));
  EXPECT_FALSE(list.remove(&c));
}
