// A file strategy that fails chosen operations (see failing_strategy.h).

#include "testing/failing_strategy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

void FailingStrategy::arm(const Fault& fault) {
  fault_ = fault;
  armed_ = true;
  for (int& n : calls_) n = 0;
}

bool FailingStrategy::strikes(Op op) {
  const int n = ++calls_[op];
  if (!armed_ || fault_.op != op) return false;
  if (n != fault_.nth && !(fault_.persistent && n > fault_.nth)) return false;
  ++struck_;
  return true;
}

int FailingStrategy::dataRead(int pos, void* buf, int len) {
  if (!strikes(kRead)) return c4_FileStrategy::dataRead(pos, buf, len);
  if (!fault_.partial) return -1;
  return c4_FileStrategy::dataRead(pos, buf, len / 2);
}

void FailingStrategy::dataWrite(int pos, const void* buf, int len) {
  if (!strikes(kWrite)) {
    c4_FileStrategy::dataWrite(pos, buf, len);
    return;
  }
  if (fault_.partial) storePart(pos, buf, len);
  writeFailed(ENOSPC);
}

// A full disk still takes the bytes that land inside the file (their
// space exists) and the first half of those that would extend it; they
// reach the file at once, as when the failing write was the flush of a
// full buffer.
void FailingStrategy::storePart(int pos, const void* buf, int len) {
  const int size = knownFileSize();
  if (size < 0 || len <= 0) return;
  const int inside = std::max(0, std::min(len, size - baseOffset - pos));
  const int stored = inside + (len - inside) / 2;
  if (stored <= 0) return;
  c4_FileStrategy::dataWrite(pos, buf, stored);
  std::fflush(file());
}

void FailingStrategy::dataCommit(int limit) {
  if (strikes(kFlush)) {
    writeFailed(EIO);
    return;
  }
  c4_FileStrategy::dataCommit(limit);
}

void FailingStrategy::dataSync() {
  if (strikes(kSync)) {
    failure = EIO;
    return;
  }
  c4_FileStrategy::dataSync();
}

void FailingStrategy::resetFileMapping() {
  if (mapped_) c4_FileStrategy::resetFileMapping();
}

int FailingStrategy::fileSize() {
  if (strikes(kSize)) {
    failure = EIO;
    return -1;
  }
  return c4_FileStrategy::fileSize();
}

const char* FailingStrategy::opName(Op op) {
  static const char* const names[kOpCount] = {"read", "write", "flush", "sync",
                                              "size"};
  return op >= 0 && op < kOpCount ? names[op] : "?";
}
