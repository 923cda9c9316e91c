// PersistProbeStrategy: a file strategy for tests of loading and commits
// that watches every transfer and can interfere with writes and flushes.
//
//   - counts reads (and bytes read) and writes (and bytes written);
//   - logs every write and every flush in order;
//   - dropAfterWrites = k: writes after the k-th are dropped without any
//     error, as if the process had died after its k-th write (what the
//     first k writes put into the stdio buffer still reaches the file at
//     the next flush, as it would at exit);
//   - failAfterWrites = k: writes after the k-th fail, as on a full disk;
//   - failFlush = n: the n-th flush (counting from 1) fails;
//   - mapped = false: the file is never mapped, so every read of the
//     datafile goes through dataRead and is counted.

#ifndef DORVANE_TESTING_PERSIST_PROBE_STRATEGY_H_
#define DORVANE_TESTING_PERSIST_PROBE_STRATEGY_H_

#include <cstdint>
#include <vector>

#include "persist/io/file_strategy.h"

class PersistProbeStrategy : public c4_FileStrategy {
 public:
  explicit PersistProbeStrategy(bool mapped = true) : mapped_(mapped) {}

  int dataRead(int pos, void* buf, int len) override;
  void dataWrite(int pos, const void* buf, int len) override;
  void dataCommit(int limit) override;
  void resetFileMapping() override;

  struct Event {
    char kind;      // 'W' a write, 'F' a flush
    int pos;        // write: position; flush: the limit given
    int len;        // write: length
    uint8_t first;  // write: its first byte
  };
  std::vector<Event> events;
  int reads = 0;
  int64_t bytesRead = 0;
  int writes = 0;  // including dropped and failed ones
  int64_t bytesWritten = 0;
  int flushes = 0;

  int dropAfterWrites = -1;
  int failAfterWrites = -1;
  int failFlush = -1;

 private:
  bool mapped_;
};

#endif  // DORVANE_TESTING_PERSIST_PROBE_STRATEGY_H_
