// Test support for views, row values and cell references: building small
// views from value lists, reading them back, and in-memory "storages" for
// tests that need tables belonging to one storage or to two.

#ifndef DORVANE_TESTING_VIEW_FIXTURES_H_
#define DORVANE_TESTING_VIEW_FIXTURES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/format_home.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "core/view_handle.h"

// A view with one column holding the values, one row each.
c4_ViewHandle viewOfInts(const c4_Prop& prop, const std::vector<int>& values);
c4_ViewHandle viewOfTexts(const c4_Prop& prop,
                          const std::vector<std::string>& values);

// A property list: a view without rows whose properties are props.
c4_ViewHandle propertyList(const std::vector<c4_Prop>& props);

// The column's values, row by row.
std::vector<int> intsOf(const c4_ViewHandle& view, const c4_Prop& prop);
std::vector<std::string> textsOf(const c4_ViewHandle& view,
                                 const c4_Prop& prop);

// A byte value of n bytes in a pattern that shows misplaced bytes; seed
// varies the pattern.
std::string patternBytes(int n, int seed);
c4_ByteBuf bytesOf(const std::string& bytes);  // borrowed
std::string stringOf(const c4_ByteBuf& bytes);

// The home of a storage that keeps everything in memory. Its identity
// stands in for the storage object: views compare it, nothing uses it.
class ViewTestHome : public c4_FormatHome {
 public:
  c4_Persist* persist() override { return reinterpret_cast<c4_Persist*>(this); }
  void doAutoCommit() override {}
  int32_t fetchOldValue() override { return 0; }
  bool fetchOldLocation(c4_ColumnData&) override { return false; }
  bool legacyFailed() override { return true; }
  c4_Strategy* strategy() override { return nullptr; }
  void occupySpace(int, int) override {}
  bool hasAside(int) override { return false; }
  int lookupAside(int) override { return 0; }
  void applyAside(int, c4_ColumnData&) override {}
};

// A storage root in memory with the given top-level layout, e.g.
// "a[x:I],b[x:I]"; view(name) gives a top-level view.
class ViewTestStorage {
 public:
  explicit ViewTestStorage(const char* layout);

  c4_ViewHandle view(const char* name);
  c4_HandlerSeq& root() { return *root_; }

 private:
  c4_HandlerSeq* root_;  // held by handle_
  c4_ViewHandle handle_;
};

#endif  // DORVANE_TESTING_VIEW_FIXTURES_H_
