// FormatTestStorage: a storage root on a FormatTestHome for tests of
// stored tables: set a layout, fill views, commit into the home's image
// and load a fresh storage from the result, as opening a datafile does.

#ifndef DORVANE_TESTING_FORMAT_TEST_STORAGE_H_
#define DORVANE_TESTING_FORMAT_TEST_STORAGE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_buf.h"
#include "testing/format_test_home.h"

class c4_HandlerSeq;
class c4_Prop;
class c4_Sequence;

class FormatTestStorage {
 public:
  // An empty storage whose datafile image holds the given bytes.
  explicit FormatTestStorage(std::vector<uint8_t> image = {});
  ~FormatTestStorage();

  FormatTestStorage(const FormatTestStorage&) = delete;
  FormatTestStorage& operator=(const FormatTestStorage&) = delete;

  c4_HandlerSeq& root() { return *root_; }
  FormatTestHome& home() { return *home_; }

  // Restructures the root to the field list.
  void setLayout(const char* fieldList);
  // The top-level view held in the root's column named name.
  c4_HandlerSeq& view(const char* name);

  // Commits the root into the image and returns the structure bytes.
  std::vector<uint8_t> commit(bool serial = false);
  bool lastCommitAgreed() const { return agreed_; }
  // Columns the last commit wrote.
  int lastColumnsWritten() const { return written_; }

  // Loads the root from structure bytes read against this storage's image;
  // the result of loadStructure.
  bool load(const std::vector<uint8_t>& structure);

  // A new storage on a copy of this one's image, loaded from its last
  // commit; loaded tells whether loading succeeded.
  std::unique_ptr<FormatTestStorage> reopen(bool* loaded = nullptr);

 private:
  FormatTestHome* home_;  // owned by the root
  c4_HandlerSeq* root_;
  std::vector<uint8_t> structure_;
  bool agreed_ = true;
  int written_ = 0;
};

// Cell helpers for any sequence.
c4_ByteBuf longValue(int64_t value);
c4_ByteBuf doubleValue(double value);
c4_ByteBuf floatValue(float value);
c4_ByteBuf bytesValue(const std::string& bytes);
int64_t readLong(c4_Sequence& seq, int row, const c4_Prop& prop);
double readDouble(c4_Sequence& seq, int row, const c4_Prop& prop);
float readFloat(c4_Sequence& seq, int row, const c4_Prop& prop);
std::string readBytes(c4_Sequence& seq, int row, const c4_Prop& prop);
// The subview in a V cell (null when the property is missing).
c4_HandlerSeq* readSubview(c4_Sequence& seq, int row, const c4_Prop& prop);

#endif  // DORVANE_TESTING_FORMAT_TEST_STORAGE_H_
