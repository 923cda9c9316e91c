// A seeded randomized model test of live views: random inserts, removals,
// moves, cell writes and row replacements on a source with sorts,
// filters, projections, slices, concatenations and pairs attached (some
// on top of others), each result compared after every step with one
// computed from scratch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/row_value.h"
#include "core/view_handle.h"
#include "testing/view_fixtures.h"

namespace {

// Declared with the type code 'D'; the model writes and reads this column as a double.
const c4_IntProp kK("k");
const c4_StringProp kS("s");
const c4_Prop kD('D', "d");
// The name that the rename result shows s under; the pair result reads its text from here.
const c4_StringProp kRenamed("s2");

struct Row {
  int k;
  std::string s;
  double d;
};
using Model = std::vector<Row>;

// Lowercased copy of the text, so "A" and "a" both become "a" and compare equal. The expected
// sorts and the s match use it to ignore case.
std::string folded(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(c));
  return out;
}

// -1, 0, 1 for column c (0 k, 1 s, 2 d) of a against b.
int compareColumn(const Row& a, const Row& b, int c) {
  switch (c) {
    case 0:
      return (a.k > b.k) - (a.k < b.k);
    case 1:
      // Gives -1 when the folded a sorts first, 1 when the folded texts differ otherwise, and 0
      // when they are equal. So "ab" against "B" gives -1, and "A" against "a" gives 0, which
      // leaves the next column to decide.
      return folded(a.s).compare(folded(b.s)) < 0 ? -1
                                                  : folded(a.s) != folded(b.s);
    default:
      return (a.d > b.d) - (a.d < b.d);
  }
}

// The rows of model in the order a sort over the given columns (each
// with its direction) then source row gives.
Model sortedModel(const Model& model, const std::vector<int>& columns,
                  const std::vector<bool>& down) {
  // Sorts row indexes with a stable sort. Rows equal on every listed column keep their source
  // order, so a tie between rows 4 and 9 puts row 4 first.
  std::vector<int> index(model.size());
  for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<int>(i);
  std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
    for (size_t i = 0; i < columns.size(); ++i) {
      const int d = compareColumn(model[static_cast<size_t>(a)],
                                  model[static_cast<size_t>(b)], columns[i]);
      // The first column that differs decides. down[i] turns only that column around: descending
      // on d puts 1.5 before 0.5.
      if (d != 0) return down[i] ? d > 0 : d < 0;
    }
    return false;
  });
  Model out;
  for (int i : index) out.push_back(model[static_cast<size_t>(i)]);
  return out;
}

Model filteredModel(const Model& model, std::function<bool(const Row&)> keep) {
  Model out;
  for (const Row& row : model)
    if (keep(row)) out.push_back(row);
  return out;
}

// The view's rows, reading only the columns it shows (others as
// defaults); the text column is read from text.
Model rowsOf(const c4_ViewHandle& view, const c4_Prop& text) {
  Model out;
  // Reads every row, one cell per column. Columns the view lacks come back as the cells' defaults.
  for (int r = 0; r < view.rowCount(); ++r)
    out.push_back({view.cell(r, kK).asInt(), view.cell(r, text).asText(),
                   view.cell(r, kD).asDouble()});
  return out;
}

// Rows first, first + step, ... of model (reversed for a negative step).
Model sliceModel(const Model& model, int first, int step) {
  // Walks forward from first with stride |step| and reverses the result when step is negative.
  // With 8 rows, first 1 and step -2, it collects 1, 3, 5, 7 and returns 7, 5, 3, 1. A first past
  // the end gives no rows.
  Model out;
  for (size_t i = static_cast<size_t>(first); i < model.size();
       i += static_cast<size_t>(step < 0 ? -step : step))
    out.push_back(model[i]);
  if (step < 0) std::reverse(out.begin(), out.end());
  return out;
}

// The flags pick the fields to compare, so a column a view does not show never fails the check.
bool sameRows(const Model& a, const Model& b, bool k, bool s, bool d) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (k && a[i].k != b[i].k) return false;
    if (s && a[i].s != b[i].s) return false;
    if (d && a[i].d != b[i].d) return false;
  }
  return true;
}

c4_RowValue rowValue(const Row& row) {
  c4_RowValue value;
  value.cell(kK).setInt(row.k);
  value.cell(kS).setText(row.s.c_str());
  value.cell(kD).setDouble(row.d);
  return value;
}

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Returns a value in [0, n), and 0 when n is 0 or less, so callers need no special case for an
  // empty model.
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(engine_() % n); }
  Row row() {
    // The texts include case pairs and the empty string, so case-insensitive ties and empty cells
    // occur often.
    static const char* const kTexts[] = {"a", "A", "b", "B", "c", "ab", ""};
    // k falls in 0..9 and d is one of 0, 0.5, 1, 1.5 or 2, so rows often tie on a column.
    return {below(10), kTexts[below(7)], static_cast<double>(below(5)) / 2};
  }

 private:
  std::mt19937 engine_;
};

// One live result and how to compute it from scratch.
struct Attached {
  const char* name;
  c4_ViewHandle view;
  // Maps the current model to the rows this result should hold.
  std::function<Model(const Model&)> expected;
  bool k, s, d;               // the columns it shows
  const c4_Prop* text = &kS;  // where it shows s
};

TEST(LiveViewsModel, LiveResultsMatchFreshComputations) {
  c4_ViewHandle source;
  source.addProperty(kK);
  source.addProperty(kS);
  source.addProperty(kD);
  Model model;
  // The fixed seed replays the same operations on each run, so the step in a failure message can
  // be reproduced.
  Random random(20261217);
  for (int i = 0; i < 20; ++i) {
    model.push_back(random.row());
    source.append(rowValue(model.back()));
  }

  c4_RowValue low, high, matchB;
  low.cell(kK).setInt(3);
  high.cell(kK).setInt(7);
  matchB.cell(kS).setText("B");
  // The expected range treats both bounds, 3 and 7, as inclusive.
  const auto inRange = [](const Row& r) { return r.k >= 3 && r.k <= 7; };
  // Matches "b" and "B" alike, ignoring case as the expected match of "B" does.
  const auto isB = [](const Row& r) { return folded(r.s) == "b"; };
  // Paired below with an empty low row value, so the second filter is expected to keep only rows
  // with d <= 1.
  c4_RowValue dUpTo1;
  dUpTo1.cell(kD).setDouble(1);
  // Kept as a handle so that two further results are built on top of this filter.
  const c4_ViewHandle ranged = source.filterRange(low, high);
  // Rows concatenated after the source's; they have no d column.
  c4_ViewHandle tail;
  // The tail has no d column. The 0 in d is what the expected concat result compares for those
  // cells.
  const Model tailRows = {{4, "tail", 0}, {-1, "B", 0}};
  for (const Row& row : tailRows) {
    c4_RowValue value;
    value.cell(kK).setInt(row.k);
    value.cell(kS).setText(row.s.c_str());
    tail.append(value);
  }

  std::vector<Attached> results = {
      {"sorted", source.sorted(),
       [](const Model& m) {
         // The default sort is expected to order by k, then s, then d, all ascending.
         return sortedModel(m, {0, 1, 2}, {0, 0, 0});
       },
       true, true, true},
      {"sortedOn s", source.sortedOn(propertyList({kS})),
       [](const Model& m) {
         // Sorting on s is expected to order by s first, then break ties by the remaining columns
         // k and d.
         return sortedModel(m, {1, 0, 2}, {0, 0, 0});
       },
       true, true, true},
      {"sortedOnDescending d,k down d",
       source.sortedOnDescending(propertyList({kD, kK}), propertyList({kD})),
       [](const Model& m) {
         // d descending, then k and s ascending, then source row.
         return sortedModel(m, {2, 0, 1}, {1, 0, 0});
       },
       true, true, true},
      {"filterRange k 3..7", ranged,
       [=](const Model& m) { return filteredModel(m, inRange); }, true, true,
       true},
      {"filterMatch s B", source.filterMatch(matchB),
       [=](const Model& m) { return filteredModel(m, isB); }, true, true, true},
      {"filter of a filter", ranged.filterRange(c4_RowValue(), dUpTo1),
       [=](const Model& m) {
         // Both filters in turn: k within 3..7 and d at most 1.
         return filteredModel(
             m, [=](const Row& r) { return inRange(r) && r.d <= 1; });
       },
       true, true, true},
      {"projection of a filter", ranged.project(propertyList({kD, kS})),
       [=](const Model& m) { return filteredModel(m, inRange); }, false, true,
       true},
      {"project d,k", source.project(propertyList({kD, kK})),
       [](const Model& m) { return m; }, true, false, true},
      {"projectExcept s", source.projectExcept(propertyList({kS})),
       [](const Model& m) { return m; }, true, false, true},
      {"slice from 2 step 3", source.slice(2, -1, 3),
       [](const Model& m) { return sliceModel(m, 2, 3); }, true, true, true},
      {"slice from 1 step -2", source.slice(1, -1, -2),
       [](const Model& m) { return sliceModel(m, 1, -2); }, true, true, true},
      {"concat with a fixed view lacking d", source.concat(tail),
       [=](const Model& m) {
         Model out = m;
         // The fixed tail rows always follow all the source rows, whatever the step did to the
         // source.
         out.insert(out.end(), tailRows.begin(), tailRows.end());
         return out;
       },
       true, true, true},
      {"pair of a projection and a rename",
       source.project(propertyList({kK})).pair(source.rename(kS, kRenamed)),
       [](const Model& m) { return m; }, true, true, true, &kRenamed},
  };

  for (int step = 0; step < 1200; ++step) {
    const int n = static_cast<int>(model.size());
    // Below 5 rows only ops 0 and 1, both inserts, are drawn, so removals, moves and writes always
    // have a row. Above 60 rows the draw drops op 6, leaving op 5 as the only cell write.
    const int op = random.below(n < 5 ? 2 : n > 60 ? 6 : 7);
    if (op <= 1) {  // insert copies (twice as likely while small)
      // at ranges over 0..n, so an insert can also append after the last row.
      const int at = random.below(n + 1);
      const int count = 1 + random.below(3);
      const Row row = random.row();
      source.insertAt(at, rowValue(row), count);
      model.insert(model.begin() + at, static_cast<size_t>(count), row);
    } else if (op == 2) {  // remove a range
      const int at = random.below(n);
      // The count is clipped to the rows left: with n 10 and at 9, a draw of 3 removes just 1.
      const int count = std::min(1 + random.below(3), n - at);
      source.removeAt(at, count);
      model.erase(model.begin() + at, model.begin() + at + count);
    } else if (op == 3) {  // move
      const int from = random.below(n), to = random.below(n + 1);
      source.moveRow(from, to);
      const Row moved = model[static_cast<size_t>(from)];
      model.erase(model.begin() + from);
      // to is read as a position before the removal. Moving from 2 to 5 erases row 2 and inserts
      // at 4, which lands the row just before the old row 5.
      model.insert(model.begin() + (from < to ? to - 1 : to), moved);
    } else if (op == 4) {  // replace a row
      const int at = random.below(n);
      const Row row = random.row();
      // at is always below n, so this replaces an existing row rather than growing the source.
      source.setAtGrow(at, rowValue(row));
      model[static_cast<size_t>(at)] = row;
    } else {  // write one cell
      const int at = random.below(n);
      const Row row = random.row();
      Row& target = model[static_cast<size_t>(at)];
      // A whole row is drawn, but only the chosen column's value is written.
      switch (random.below(3)) {
        case 0:
          source.cell(at, kK).setInt(row.k);
          target.k = row.k;
          break;
        case 1:
          source.cell(at, kS).setText(row.s.c_str());
          target.s = row.s;
          break;
        default:
          source.cell(at, kD).setDouble(row.d);
          target.d = row.d;
          break;
      }
    }
    // Every result, including those stacked on other results, is compared after each step.
    for (const Attached& a : results) {
      ASSERT_TRUE(
          sameRows(rowsOf(a.view, *a.text), a.expected(model), a.k, a.s, a.d))
          << a.name << " differs after step " << step << " (op " << op << ")";
    }
  }
}

}  // namespace
