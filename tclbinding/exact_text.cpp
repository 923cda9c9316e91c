// Exact cell texts decided as values; see exact_text.h.

#include "tclbinding/exact_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_buf.h"
#include "core/view_handle.h"

DvExactText::DvExactText(Tcl_Interp* interp, char type, const char* text,
                         int length)
    : type_(type),
      text_(text),
      length_(length),
      decided_(true),
      possible_(false),
      integer_(0),
      double_(0) {
  switch (type_) {
    case 'S':
      possible_ = true;
      break;
    case 'I':
    case 'L':
    case 'V':
      readInteger();
      break;
    case 'F':
    case 'D':
      readDouble(interp);
      break;
    case 'B':
      readBytes();
      break;
    default:
      decided_ = false;
  }
}

// The decimal form Tcl gives an integer: "-" for a sign, no leading zeros.
void DvExactText::readInteger() {
  if (length_ <= 0 || length_ > 20) return;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text_, &end, 10);
  if (errno != 0 || end != text_ + length_) return;
  char canonical[24];
  const int written =
      std::snprintf(canonical, sizeof canonical, "%lld", parsed);
  possible_ = written == length_ && std::memcmp(canonical, text_, length_) == 0;
  integer_ = parsed;
}

// With tcl_precision at 0 a double is written in its shortest form, which
// reads back as that same double: a text is some double's form exactly
// when it reads as a double that is written as the text again, and then
// only that double (bit for bit: 0.0 and -0.0 differ) shows as it.
void DvExactText::readDouble(Tcl_Interp* interp) {
  const char* precision = Tcl_GetVar(interp, "tcl_precision", TCL_GLOBAL_ONLY);
  if (precision != nullptr && std::strcmp(precision, "0") != 0) {
    decided_ = false;
    return;
  }
  if (Tcl_GetDouble(nullptr, text_, &double_) != TCL_OK) {
    // Only a NaN's form does not read back; other texts show no double.
    decided_ = std::strstr(text_, "NaN") == nullptr;
    return;
  }
  char written[TCL_DOUBLE_SPACE];
  Tcl_PrintDouble(nullptr, double_, written);
  possible_ = std::strcmp(written, text_) == 0;
}

// Tcl writes byte b as the character b: one byte below 0x80 (0 as the
// pair C0 80), two bytes (C2 or C3, then 80 to BF) from 0x80 on.
void DvExactText::readBytes() {
  const auto* in = reinterpret_cast<const unsigned char*>(text_);
  for (int i = 0; i < length_; ++i) {
    const unsigned char c = in[i];
    if (c < 0x80) {
      bytes_ += static_cast<char>(c);
      continue;
    }
    if (i + 1 >= length_ || (in[i + 1] & 0xC0) != 0x80) return;
    const unsigned char next = in[++i];
    if (c == 0xC0 && next == 0x80) {
      bytes_ += '\0';
    } else if (c == 0xC2 || c == 0xC3) {
      bytes_ += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
    } else {
      return;
    }
  }
  possible_ = true;
}

bool DvExactText::matches(const c4_CellRef& cell) const {
  if (!possible_) return false;
  switch (type_) {
    case 'S': {
      const char* text = cell.asText();
      return std::strncmp(text, text_, length_) == 0 && text[length_] == 0;
    }
    case 'I':
      return cell.asInt() == integer_;
    case 'L':
      return cell.asLong() == integer_;
    case 'V':
      return cell.asView().rowCount() == integer_;
    case 'F':
    case 'D': {
      const double value = type_ == 'F' ? cell.asFloat() : cell.asDouble();
      return std::memcmp(&value, &double_, sizeof value) == 0;
    }
    case 'B': {
      c4_ByteBuf bytes;
      cell.read(bytes);
      return bytes.size() == static_cast<int>(bytes_.size()) &&
             (bytes_.empty() ||
              std::memcmp(bytes.data(), bytes_.data(), bytes_.size()) == 0);
    }
    default:
      return false;
  }
}
