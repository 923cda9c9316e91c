// The fenced channel command of the Tcl-layer fuzzer (see
// tcl_fuzz_channels.h).

#include "tclbinding/fuzz/tcl_fuzz_channels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

const char kTclFuzzChanCommand[] = "::fuzz::chan";

namespace {

const char* const kOps[] = {"read",  "write",  "seek", "tell", "eof",
                            "flush", "binary", "copy", "close"};
enum Op { kRead, kWrite, kSeek, kTell, kEof, kFlush, kBinary, kCopy, kClose };
const int kOpCount = sizeof kOps / sizeof kOps[0];

// Reads and copies take at most this many bytes at a time.
const int kMaxBytes = 1 << 16;

unsigned Hash(const char* text) {
  unsigned h = 0;
  for (const char* p = text; *p != '\0'; ++p) h = h * 31 + uint8_t(*p);
  return h;
}

bool IsCellChannel(const char* name) {
  return std::strncmp(name, "dv", 2) == 0;
}

// The channel a word names: the sandbox channel or a dv channel by name,
// else one of the interpreter's dv channels in the order they were opened
// (by number for a number word, by the word's bytes otherwise), so that
// scripts need not know the process-wide channel numbers. Null when the
// interpreter has no dv channel.
Tcl_Obj* ChannelOf(Tcl_Interp* interp, Tcl_Obj* word,
                   const std::string& sandbox) {
  const char* name = Tcl_GetString(word);
  if (sandbox == name || IsCellChannel(name)) return word;
  if (Tcl_GetChannelNamesEx(interp, "dv*") != TCL_OK) return nullptr;
  int count = 0;
  Tcl_Obj** names = nullptr;
  Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp), &count, &names);
  std::vector<std::pair<long, std::string>> opened;
  for (int i = 0; i < count; ++i) {
    const char* text = Tcl_GetString(names[i]);
    opened.emplace_back(std::atol(text + 2), text);
  }
  Tcl_ResetResult(interp);
  if (opened.empty()) return nullptr;
  std::sort(opened.begin(), opened.end());
  int k = 0;
  const bool numbered =
      Tcl_GetIntFromObj(nullptr, word, &k) == TCL_OK && k >= 0;
  const unsigned pick = numbered ? unsigned(k) : Hash(name);
  return Tcl_NewStringObj(opened[pick % opened.size()].second.c_str(), -1);
}

int OpOf(const char* word) {
  for (int op = 0; op < kOpCount; ++op)
    if (std::strcmp(word, kOps[op]) == 0) return op;
  return int(Hash(word) % kOpCount);
}

// A byte count from the word: 0 up to kMaxBytes (words that are no
// number count as 0).
int CountOf(Tcl_Obj* word) {
  int n = 0;
  if (Tcl_GetIntFromObj(nullptr, word, &n) != TCL_OK || n < 0) return 0;
  return n < kMaxBytes ? n : kMaxBytes;
}

const char* SeekOrigin(Tcl_Obj* word) {
  int length = 0;
  const char* text = Tcl_GetStringFromObj(word, &length);
  const char last = length > 0 ? text[length - 1] : ' ';
  return last == 'c' ? "current" : last == 'e' ? "end" : "start";
}

// The seek offset: the word without a trailing "c" or "e".
Tcl_Obj* SeekOffset(Tcl_Obj* word) {
  int length = 0;
  const char* text = Tcl_GetStringFromObj(word, &length);
  if (length > 0 && (text[length - 1] == 'c' || text[length - 1] == 'e'))
    --length;
  return Tcl_NewStringObj(text, length);
}

int Run(Tcl_Interp* interp, std::vector<Tcl_Obj*> words) {
  for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
  const int code =
      Tcl_EvalObjv(interp, int(words.size()), words.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
  return code;
}

Tcl_Obj* Text(const char* text) { return Tcl_NewStringObj(text, -1); }

int ChanCommand(ClientData data, Tcl_Interp* interp, int objc,
                Tcl_Obj* const objv[]) {
  const std::string& sandbox = *static_cast<const std::string*>(data);
  if (objc < 3) return TCL_ERROR;
  Tcl_Obj* channel = ChannelOf(interp, objv[2], sandbox);
  if (channel == nullptr) return TCL_ERROR;
  Tcl_IncrRefCount(channel);
  Tcl_Obj* arg = objc > 3 ? objv[3] : Tcl_NewObj();
  Tcl_IncrRefCount(arg);
  int code = TCL_ERROR;
  switch (OpOf(Tcl_GetString(objv[1]))) {
    case kRead:
      code = Run(interp, {Text("read"), channel, Tcl_NewIntObj(CountOf(arg))});
      break;
    case kWrite:
      code = Run(interp, {Text("puts"), Text("-nonewline"), channel, arg});
      break;
    case kSeek:
      code = Run(interp, {Text("seek"), channel, SeekOffset(arg),
                          Text(SeekOrigin(arg))});
      break;
    case kTell:
      code = Run(interp, {Text("tell"), channel});
      break;
    case kEof:
      code = Run(interp, {Text("eof"), channel});
      break;
    case kFlush:
      code = Run(interp, {Text("flush"), channel});
      break;
    case kBinary:
      code = Run(interp, {Text("fconfigure"), channel, Text("-translation"),
                          Text("binary"), Text("-buffering"), Text("none")});
      break;
    case kCopy:
      code = Run(interp, {Text("fcopy"), channel, Text(sandbox.c_str()),
                          Text("-size"), Tcl_NewIntObj(CountOf(arg))});
      break;
    case kClose:
      code = Run(interp, {Text("close"), channel});
      break;
  }
  Tcl_DecrRefCount(arg);
  Tcl_DecrRefCount(channel);
  return code;
}

}  // namespace

bool TclFuzzIsChannelWord(const std::string& word) {
  return word == "chan" || word == kTclFuzzChanCommand;
}

void TclFuzzAddChannelCommand(Tcl_Interp* interp,
                              const std::string* sandboxChannel) {
  Tcl_CreateObjCommand(interp, kTclFuzzChanCommand, ChanCommand,
                       const_cast<std::string*>(sandboxChannel), nullptr);
}
