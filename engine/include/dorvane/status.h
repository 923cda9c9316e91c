// Dorvane errors: every operation that can fail says why, as a Status (a
// code and a message) or, when it also produces a value, as a Result<T>
// holding either the value or the Status.
//
//   dorvane::Status s = storage.commit();
//   if (!s.ok()) std::fprintf(stderr, "%s\n", s.toString().c_str());
//
//   dorvane::Result<dorvane::View> people = storage.view("people");
//   if (!people.ok()) return people.status();
//   int rows = people->rowCount();
//
// Codes are stable and meant for programs to branch on; messages are for
// people and may change wording.

#ifndef DORVANE_STATUS_H_
#define DORVANE_STATUS_H_

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace dorvane {

enum class StatusCode {
  kOk = 0,
  // A description, name, count or argument that cannot be used as given.
  kInvalidArgument,
  // No view, field or file of that name.
  kNotFound,
  // A row index outside the view.
  kOutOfRange,
  // A cell read or written as another type than its column holds.
  kTypeMismatch,
  // The storage was opened read-only, or the view cannot be changed.
  kReadOnly,
  // The storage lives in memory only: there is no file to commit to.
  kNoFile,
  // Reading or writing a file or stream failed.
  kIoError,
  // A value, view or datafile beyond the engine's limits (such as a
  // datafile of 2 GiB).
  kTooLarge,
  // The file is open in a storage that conflicts with this one: any
  // other storage while one can commit, a committing one while others
  // read (in this process or another).
  kLocked,
  // The file begins as a datafile but holds no complete commit.
  kDamaged,
};

// The code's name in lower case words, e.g. "out of range".
const char* statusCodeName(StatusCode code);

class Status {
 public:
  // Success.
  Status() = default;
  Status(StatusCode code, std::string message)
      : code_(code), message_(std::move(message)) {}

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }
  // "ok", or the code's name and the message: "not found: no view 'x'".
  std::string toString() const;

 private:
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

// A value, or the Status saying why there is none. Reading the value of a
// Result that is not ok() is a programming error: the process prints the
// status and aborts.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit
  // status must not be ok().
  Result(Status status) : status_(std::move(status)) {  // NOLINT: implicit
    if (status_.ok())
      status_ = Status(StatusCode::kInvalidArgument, "no value");
  }

  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }

  T& value() & { return checked(); }
  const T& value() const& { return const_cast<Result*>(this)->checked(); }
  T&& value() && { return std::move(checked()); }
  T& operator*() & { return checked(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &checked(); }
  const T* operator->() const { return &value(); }
  // The value, or fallback when there is none.
  T valueOr(T fallback) const { return ok() ? *value_ : std::move(fallback); }

 private:
  T& checked() {
    if (!value_) {
      std::fprintf(stderr, "dorvane: value of a failed result (%s)\n",
                   status_.toString().c_str());
      std::abort();
    }
    return *value_;
  }

  std::optional<T> value_;
  Status status_;
};

}  // namespace dorvane

#endif  // DORVANE_STATUS_H_
