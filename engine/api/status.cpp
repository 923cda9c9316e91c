// Status: code names and the text form of a status.

#include "dorvane/status.h"

namespace dorvane {

// Gives each StatusCode the short name that toString() puts first; a value outside the listed
// enumerators falls out of the switch and is named "unknown".
const char* statusCodeName(StatusCode code) {
  switch (code) {
    case StatusCode::kOk:
      return "ok";
    case StatusCode::kInvalidArgument:
      return "invalid argument";
    case StatusCode::kNotFound:
      return "not found";
    case StatusCode::kOutOfRange:
      return "out of range";
    case StatusCode::kTypeMismatch:
      return "type mismatch";
    case StatusCode::kReadOnly:
      return "read-only";
    case StatusCode::kNoFile:
      return "no file";
    case StatusCode::kIoError:
      return "I/O error";
    case StatusCode::kTooLarge:
      return "too large";
    case StatusCode::kLocked:
      return "locked";
    case StatusCode::kDamaged:
      return "damaged";
  }
  return "unknown";
}

// An ok status prints as "ok" whatever its message; otherwise the code name, then ": " and the
// message when there is one, e.g. kNotFound with "no view 'nobody'" gives "not found: no view
// 'nobody'".
std::string Status::toString() const {
  if (ok()) return "ok";
  std::string text = statusCodeName(code_);
  if (!message_.empty()) text += ": " + message_;
  return text;
}

}  // namespace dorvane
