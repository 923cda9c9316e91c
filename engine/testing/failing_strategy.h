// FailingStrategy: a file strategy for tests that makes chosen operations
// fail the way a failing disk would, and counts every operation.
//
// One fault at a time is armed: the n-th call (counting from 1, from the
// moment the fault is armed) of one kind of operation fails, either once
// or persistently (that call and every later one of its kind). A failing
//   - read returns -1, or, when partial, delivers only the first half of
//     the bytes asked for (as at an unexpected end of file);
//   - write stores nothing, or, when partial, what a full disk takes: the
//     bytes inside the file and the first half of those beyond its end;
//     then it fails as a real write does (ENOSPC, see
//     c4_FileStrategy::writeFailed);
//   - flush flushes nothing and fails as a real flush does (EIO);
//   - sync records EIO;
//   - size query returns -1 and records EIO.
// With mapped = false the file is never mapped, so every read of the
// datafile goes through dataRead and can be made to fail.

#ifndef DORVANE_TESTING_FAILING_STRATEGY_H_
#define DORVANE_TESTING_FAILING_STRATEGY_H_

#include "persist/io/file_strategy.h"

class FailingStrategy : public c4_FileStrategy {
 public:
  enum Op { kRead, kWrite, kFlush, kSync, kSize, kOpCount };

  struct Fault {
    Op op;
    int nth;          // the first call that fails, from 1
    bool persistent;  // every later call of the same kind fails too
    bool partial;     // reads and writes move half of their bytes
  };

  explicit FailingStrategy(bool mapped = true) : mapped_(mapped) {}

  // Arms the fault (replacing any armed one) and restarts the counts. A
  // fault whose nth is 0 never strikes: arming it only restarts the counts.
  void arm(const Fault& fault);
  // Disarms the fault; the counts go on.
  void heal() { armed_ = false; }

  // Calls of one kind since the strategy was made or last armed.
  int calls(Op op) const { return calls_[op]; }
  // Calls that the armed faults made fail, over the strategy's life.
  int struck() const { return struck_; }

  int dataRead(int pos, void* buf, int len) override;
  void dataWrite(int pos, const void* buf, int len) override;
  void dataCommit(int limit) override;
  void dataSync() override;
  void resetFileMapping() override;
  int fileSize() override;

  static const char* opName(Op op);

 private:
  // Counts a call of kind op; true when the armed fault makes it fail.
  bool strikes(Op op);
  // Writes the part of a write that a full disk stores.
  void storePart(int pos, const void* buf, int len);

  bool mapped_;
  bool armed_ = false;
  Fault fault_ = {kRead, 0, false, false};
  int calls_[kOpCount] = {};
  int struck_ = 0;
};

#endif  // DORVANE_TESTING_FAILING_STRATEGY_H_
