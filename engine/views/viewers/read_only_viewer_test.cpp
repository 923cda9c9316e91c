// Tests for read-only views (c4_ViewHandle::readOnly, c4_ReadOnlyViewer):
// the source's rows and cells, every change refused, searches narrowed by
// the source.

#include "views/viewers/read_only_viewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"
#include "testing/viewer_fixtures.h"
#include "views/custom_seq.h"

namespace {

const c4_IntProp a("a");
// s is not in the source, so writing it is refused too, and the source gains no property.
const c4_StringProp s("s");

// The rows of a view, narrowing every search to the rows [first, end).
class NarrowingViewer : public c4_CustomViewer {
 public:
  NarrowingViewer(const c4_ViewHandle& rows, int first, int end)
      : rows_(rows), first_(first), end_(end) {}
  c4_ViewHandle structure() override { return rows_.clone(); }
  int rowCount() override { return rows_.rowCount(); }
  // The key is ignored: every search is narrowed to [first_, end_), and first_ == end_ gives count
  // 0.
  int findKey(const c4_RowCursor&, int& count) override {
    count = end_ - first_;
    return first_;
  }
  bool readItem(int row, int column, c4_ByteBuf& bytes) override {
    return rows_.readCellAt(row, column, bytes);
  }

 private:
  c4_ViewHandle rows_;
  int first_, end_;
};

}  // namespace

TEST(ReadOnlyViewer, ShowsTheSourceAndRefusesEveryChange) {
  c4_ViewHandle source = viewOfInts(a, {1, 2});
  c4_ViewHandle view = source.readOnly();
  EXPECT_EQ(propNamesOf(view), "a");
  EXPECT_EQ(intsOf(view, a), (std::vector<int>{1, 2}));
  EXPECT_FALSE(view.cell(0, a).setInt(5));
  EXPECT_FALSE(view.cell(0, s).setText("x"));
  EXPECT_FALSE(view.insertAt(0, c4_RowValue::of(a, 3)));
  EXPECT_EQ(view.append(c4_RowValue::of(a, 3)), -1);
  view.removeAt(0, 1);
  EXPECT_FALSE(view.setRowCount(5));
  EXPECT_EQ(intsOf(source, a), (std::vector<int>{1, 2}));
  EXPECT_EQ(propNamesOf(source), "a");

  source.append(c4_RowValue::of(a, 3));  // and follows the source
  EXPECT_EQ(intsOf(view, a), (std::vector<int>{1, 2, 3}));
}

TEST(ReadOnlyViewer, SearchesAreNarrowedByTheSource) {
  // Over the values 5, 7, 5, 7, 5 the range [2, 4) keeps 5 and 7.
  const c4_ViewHandle rows = viewOfInts(a, {5, 7, 5, 7, 5});
  const c4_ViewHandle narrowing =
      c4_CustomSeq::viewOf(std::make_unique<NarrowingViewer>(rows, 2, 4));
  const c4_ViewHandle view = narrowing.readOnly();
  int first = 0;
  int count = 5;
  EXPECT_EQ(view.narrowSearch(c4_RowValue::of(a, 5), first, count), 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(count, 2);
  // 7 is found at row 3, inside the range; searching for 5 from row 3 finds nothing, because row 4
  // lies outside the range.
  EXPECT_EQ(view.find(c4_RowValue::of(a, 7)), 3);
  EXPECT_EQ(view.find(c4_RowValue::of(a, 5), 3), -1);

  // A source that finds nothing can match makes the wrapper find nothing.
  const c4_ViewHandle none =
      c4_CustomSeq::viewOf(std::make_unique<NarrowingViewer>(rows, 1, 1))
          .readOnly();
  first = 0;
  count = 5;
  // The source's empty range [1, 1) makes narrowSearch return -1 and count 0.
  EXPECT_EQ(none.narrowSearch(c4_RowValue::of(a, 5), first, count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(none.find(c4_RowValue::of(a, 5)), -1);
}
