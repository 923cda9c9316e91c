// Reading fuzz bytes as a fenced script of dv:: commands (see
// tcl_fuzz_script.h).

#include "tclbinding/fuzz/tcl_fuzz_script.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "tclbinding/fuzz/tcl_fuzz_channels.h"

namespace {

const char* const kDvWords[] = {"get",    "set",     "cursor", "row",
                                "view",   "file",    "loop",   "select",
                                "channel", "foreach"};
const char* const kControlWords[] = {"break", "continue", "error", "return",
                                     "rename"};
// The options of dv::file, for telling which words name files.
const char* const kFileOptions[] = {"open",     "end",        "close", "commit",
                                    "rollback", "load",       "save",  "views",
                                    "aside",    "autocommit", "space"};
// The options of dv::select, for telling which words are patterns.
const char* const kSelectOptions[] = {"-min",    "-max",     "-exact", "-glob",
                                      "-regexp", "-keyword", "-first", "-count",
                                      "-sort",   "-rsort",   "-globnc"};
// Patterns of dv::select keep at most this many bytes, and glob patterns
// at most this many "*".
const size_t kMaxPattern = 64;
const int kMaxGlobStars = 2;
// Expressions of dv::loop keep only these characters.
const char kExpressionChars[] = "0123456789+- ()xabcdefABCDEF";
const size_t kMaxExpression = 32;
// Decimal numbers from here up to (not including) the 32-bit limit are
// reduced modulo this value.
const long long kNumberCap = 1000;
const long long kInt32Max = 2147483647;

// A word as written: its text and whether it was in braces.
struct RawWord {
  std::string text;
  bool braced;
};
using RawCommand = std::vector<RawWord>;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool EndsCommand(char c) { return c == '\n' || c == ';'; }

// The text from an opening brace at pos to its matching closing brace (or
// the end); pos moves past it.
std::string ReadBraced(const std::string& text, size_t& pos) {
  size_t start = ++pos;
  int depth = 1;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '{') ++depth;
    if (text[pos] == '}' && --depth == 0) break;
  }
  std::string inner = text.substr(start, pos - start);
  if (pos < text.size()) ++pos;
  return inner;
}

// Splits text into commands of at most maxWords words, at most
// maxCommands of them.
std::vector<RawCommand> SplitCommands(const std::string& text,
                                      size_t maxCommands, size_t maxWords) {
  std::vector<RawCommand> commands;
  RawCommand current;
  size_t pos = 0;
  while (pos < text.size() && commands.size() < maxCommands) {
    char c = text[pos];
    if (IsBlank(c)) {
      ++pos;
    } else if (EndsCommand(c)) {
      ++pos;
      if (!current.empty()) commands.push_back(std::move(current));
      current.clear();
    } else {
      RawWord word{std::string(), c == '{'};
      if (word.braced) {
        word.text = ReadBraced(text, pos);
      } else {
        size_t start = pos;
        while (pos < text.size() && !IsBlank(text[pos]) &&
               !EndsCommand(text[pos]))
          ++pos;
        word.text = text.substr(start, pos - start);
      }
      if (current.size() < maxWords) current.push_back(std::move(word));
    }
  }
  if (!current.empty() && commands.size() < maxCommands)
    commands.push_back(std::move(current));
  return commands;
}

unsigned Hash(const std::string& text) {
  unsigned h = 0;
  for (unsigned char c : text) h = h * 31 + c;
  return h;
}

// The Tcl name of the command that the first word of a command names.
std::string CommandName(const std::string& word) {
  std::string bare = word;
  for (const char* prefix : {"::dv::", "dv::"}) {
    if (bare.compare(0, std::strlen(prefix), prefix) == 0) {
      bare = bare.substr(std::strlen(prefix));
      break;
    }
  }
  for (const char* dv : kDvWords)
    if (bare == dv) return std::string("dv::") + dv;
  for (const char* control : kControlWords)
    if (word == control) return word;
  if (TclFuzzIsChannelWord(word)) return kTclFuzzChanCommand;
  return std::string("dv::") +
         kDvWords[Hash(word) % (sizeof kDvWords / sizeof kDvWords[0])];
}

// The option of a table that word selects as Tcl_GetIndexFromObj would
// (exact word or unique prefix), or null. options is an array or a vector
// of option words.
template <typename Options>
const char* UniqueOption(const std::string& word, const Options& options) {
  const char* found = nullptr;
  int prefixMatches = 0;
  for (const char* option : options) {
    if (word == option) return option;
    if (!word.empty() && std::strncmp(option, word.c_str(), word.size()) == 0) {
      found = option;
      ++prefixMatches;
    }
  }
  return prefixMatches == 1 ? found : nullptr;
}

// The option of dv::file that word selects, or null.
const char* FileOption(const std::string& word) {
  static const std::vector<const char*> options(std::begin(kFileOptions),
                                                std::end(kFileOptions));
  return UniqueOption(word, options);
}

// Text as Tcl keeps it: a zero byte becomes the two-byte form Tcl uses
// inside strings, and numbers in the huge-but-legal range are reduced.
std::string FenceText(const std::string& text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    char c = text[pos];
    if (c == '\0') {
      out += "\xC0\x80";
      ++pos;
      continue;
    }
    if (c < '0' || c > '9') {
      out += c;
      ++pos;
      continue;
    }
    size_t start = pos;
    long long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      if (value <= kInt32Max) value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    if (value >= kNumberCap && value < kInt32Max) {
      out += std::to_string(value % kNumberCap);
    } else {
      out.append(text, start, pos - start);
    }
  }
  return out;
}

// "@3" names sandbox file 3; other texts after "@" pick one by their bytes.
int FileIndex(const std::string& text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
    return text[0] - '0';
  return int(Hash(text) % 1000);
}

TclFuzzWord TextWord(const std::string& text) {
  return TclFuzzWord{TclFuzzWord::kText, FenceText(text), 0};
}

TclFuzzWord ClassifyWord(const RawWord& raw) {
  const std::string& text = raw.text;
  if (raw.braced) return TextWord(text);
  if (text == "$") return TclFuzzWord{TclFuzzWord::kResult, std::string(), 0};
  if (text == "#") return TclFuzzWord{TclFuzzWord::kChannel, std::string(), 0};
  if (text[0] == '$')
    return TclFuzzWord{TclFuzzWord::kVariable, text.substr(1), 0};
  if (text[0] == '@')
    return TclFuzzWord{TclFuzzWord::kFile, std::string(),
                       FileIndex(text.substr(1))};
  return TextWord(text);
}

bool IsLiteralFlag(const TclFuzzWord& word) {
  return word.kind == TclFuzzWord::kText && !word.text.empty() &&
         word.text[0] == '-';
}

TclFuzzWord FileWord(const TclFuzzWord& word, const RawWord& raw) {
  if (word.kind == TclFuzzWord::kFile) return word;
  return TclFuzzWord{TclFuzzWord::kFile, std::string(), FileIndex(raw.text)};
}

TclFuzzWord VariableNameWord(const RawWord& raw) {
  const std::vector<std::string>& names = TclFuzzScript::variableNames();
  for (const std::string& name : names)
    if (raw.text == name) return TclFuzzWord{TclFuzzWord::kText, name, 0};
  return TclFuzzWord{TclFuzzWord::kText, names[Hash(raw.text) % names.size()],
                     0};
}

// The bindings of dv::foreach ({var prop ?var prop ...?}): each variable
// from the fixed set, each property kept to the letters, digits, "_" and
// ":" of property words, so that the word stays a plain list.
TclFuzzWord ForeachBindingsWord(const RawWord& raw) {
  std::string kept;
  size_t position = 0;
  for (size_t i = 0; i < raw.text.size(); ++position) {
    while (i < raw.text.size() && std::isspace((unsigned char)raw.text[i])) ++i;
    size_t end = i;
    while (end < raw.text.size() && !std::isspace((unsigned char)raw.text[end]))
      ++end;
    if (end == i) break;
    const RawWord element{raw.text.substr(i, end - i), false};
    std::string word;
    if (position % 2 == 0) {
      word = VariableNameWord(element).text;
    } else {
      for (char c : element.text)
        if (std::isalnum((unsigned char)c) || c == '_' || c == ':') word += c;
      if (word.empty()) word = "x";
    }
    kept += (kept.empty() ? "" : " ") + word;
    i = end;
  }
  return TclFuzzWord{TclFuzzWord::kText, kept, 0};
}

TclFuzzWord ExpressionWord(const RawWord& raw) {
  std::string kept;
  for (char c : raw.text) {
    if (c != '\0' && std::strchr(kExpressionChars, c) != nullptr) kept += c;
    if (kept.size() == kMaxExpression) break;
  }
  return TextWord(kept.empty() ? "0" : kept);
}

// A pattern of dv::select, cut to what Tcl matches in bounded time: its
// string match takes time of the text's length to the power of the
// number of "*" plus one, and its regular expressions grow without
// bound with nested counted repetitions ({m,n}) and back references.
TclFuzzWord PatternWord(const RawWord& raw, bool glob) {
  const std::string text = FenceText(raw.text);
  std::string kept;
  int stars = 0;
  for (size_t i = 0; i < text.size() && kept.size() < kMaxPattern; ++i) {
    const char c = text[i];
    if (glob && c == '*' && ++stars > kMaxGlobStars) continue;
    if (!glob && (c == '{' || c == '}')) continue;
    if (!glob && c == '\\' && i + 1 < text.size() && text[i + 1] >= '0' &&
        text[i + 1] <= '9')
      continue;
    kept += c;
  }
  return TclFuzzWord{TclFuzzWord::kText, kept, 0};
}

// Walks the criteria of dv::select as the command does, so that the
// patterns of -glob, -globnc and -regexp are known and fenced. Words where
// an option may stand are made literal, so that no value decides at run
// time which word is a pattern.
void FenceSelect(std::vector<TclFuzzWord>& words, const RawCommand& raw) {
  for (size_t i = 2; i + 1 < words.size();) {
    if (words[i].kind != TclFuzzWord::kText) words[i] = TextWord(raw[i].text);
    const std::string& word = words[i].text;
    if (word.empty() || word[0] != '-') {
      i += 2;
      continue;
    }
    const char* option = UniqueOption(word, kSelectOptions);
    if (option == nullptr) return;  // the command stops here
    const std::string name = option;
    if (name == "-first" || name == "-count" || name == "-sort" ||
        name == "-rsort") {
      i += 2;
      continue;
    }
    if (i + 2 >= words.size()) return;
    if (name == "-glob" || name == "-globnc" || name == "-regexp")
      words[i + 2] = PatternWord(raw[i + 2], name != "-regexp");
    i += 3;
  }
}

// --- View objects ---

const std::vector<const char*>& ObjectOptions() {
  static const std::vector<const char*> options = {
      "close",      "delete", "exists", "find",   "get",
      "properties", "insert", "open",   "search", "select",
      "set",        "size",   "loop",   "view",   "info"};
  return options;
}

const std::vector<const char*>& ViewOptions() {
  static const std::vector<const char*> options = {
      "layout",   "delete", "size", "properties", "locate",
      "restrict", "open",   "new",  "info"};
  return options;
}

TclFuzzWord ObjectNameWord(const RawWord& raw) {
  const std::vector<std::string>& names = TclFuzzScript::objectNames();
  for (const std::string& name : names)
    if (raw.text == name) return TclFuzzWord{TclFuzzWord::kText, name, 0};
  return TclFuzzWord{TclFuzzWord::kText, names[Hash(raw.text) % names.size()],
                     0};
}

// A first word "$" or "$name" (the command is that value) or one of the
// object names.
bool IsObjectCall(const RawWord& raw) {
  if (raw.braced || raw.text.empty()) return false;
  if (raw.text[0] == '$') return true;
  for (const std::string& name : TclFuzzScript::objectNames())
    if (!name.empty() && raw.text == name) return true;
  return false;
}

// dv::view open path ?name? and dv::view new ?name?: the name is one of
// objectNames. The option is matched against the literal word.
void FenceViewCommand(TclFuzzCommand& command, const RawCommand& raw) {
  std::vector<TclFuzzWord>& words = command.words;
  if (words.size() < 2) return;
  words[1] = TextWord(raw[1].text);
  const char* option = UniqueOption(words[1].text, ViewOptions());
  if (option == nullptr) return;
  const size_t nameWord = std::strcmp(option, "open") == 0  ? 3
                          : std::strcmp(option, "new") == 0 ? 2
                                                            : 0;
  if (nameWord > 0 && words.size() > nameWord)
    words[nameWord] = ObjectNameWord(raw[nameWord]);
}

// rename old ?new?: new is one of objectNames ("" deletes).
void FenceRename(TclFuzzCommand& command, const RawCommand& raw) {
  if (command.words.size() > 2) command.words[2] = ObjectNameWord(raw[2]);
}

// $obj loop var ?first? ?limit? ?step? body: var from the fixed set, the
// expressions fenced; the body is left to the caller. $obj select: its
// patterns fenced as those of dv::select. Whether the option
// is loop is decided on the literal word. Returns whether it is a loop.
bool FenceObjectCall(TclFuzzCommand& command, const RawCommand& raw) {
  std::vector<TclFuzzWord>& words = command.words;
  const size_t count = words.size();
  if (count < 3) return false;
  words[1] = TextWord(raw[1].text);
  const char* option = UniqueOption(words[1].text, ObjectOptions());
  if (option != nullptr && std::strcmp(option, "select") == 0)
    FenceSelect(words, raw);
  if (option == nullptr || std::strcmp(option, "loop") != 0) return false;
  words[2] = VariableNameWord(raw[2]);
  for (size_t i = 3; i + 1 < count; ++i) words[i] = ExpressionWord(raw[i]);
  return true;
}

// Makes the words of a dv:: command safe and meaningful for it (see
// tcl_fuzz_script.h); the body of dv::loop is left to the caller.
void FenceCommand(TclFuzzCommand& command, const RawCommand& raw) {
  std::vector<TclFuzzWord>& words = command.words;
  const size_t count = words.size();
  const std::string& name = words[0].text;
  if (name == "dv::cursor" && count > 2) {
    words[2] = VariableNameWord(raw[2]);
  } else if (name == "dv::loop" && count > 2) {
    words[1] = VariableNameWord(raw[1]);
    for (size_t i = 3; i + 1 < count; ++i) words[i] = ExpressionWord(raw[i]);
  } else if (name == "dv::foreach" && count > 2) {
    words[1] = ForeachBindingsWord(raw[1]);
    for (size_t i = 3; i + 1 < count; ++i) words[i] = ExpressionWord(raw[i]);
  } else if (name == "dv::select") {
    FenceSelect(words, raw);
  } else if (name == "dv::view") {
    FenceViewCommand(command, raw);
  } else if (name == "rename") {
    FenceRename(command, raw);
  } else if (name == "dv::file" && count > 1) {
    // The option is matched against the literal word, so that which words
    // name files is known here.
    words[1] = TextWord(raw[1].text);
    const char* option = UniqueOption(words[1].text, kFileOptions);
    if (option != nullptr && std::strcmp(option, "open") == 0) {
      // As dv::file open reads it: flags are taken from the end while more
      // than two words remain; the fourth word left is the file name.
      size_t left = count;
      while (left > 2 && IsLiteralFlag(words[left - 1])) --left;
      if (left >= 4) words[3] = FileWord(words[3], raw[3]);
    } else if (option != nullptr && std::strcmp(option, "end") == 0 &&
               count > 2) {
      words[2] = FileWord(words[2], raw[2]);
    }
  }
}

}  // namespace

TclFuzzScript::TclFuzzScript(const uint8_t* data, size_t size)
    : namesFiles_(false), namesChannel_(false) {
  scripts_.emplace_back();
  parseScript(std::string(reinterpret_cast<const char*>(data), size), 0, 0);
  for (const std::vector<TclFuzzCommand>& script : scripts_) {
    for (const TclFuzzCommand& command : script) {
      for (const TclFuzzWord& word : command.words) {
        namesFiles_ = namesFiles_ || word.kind == TclFuzzWord::kFile;
        namesChannel_ = namesChannel_ || word.kind == TclFuzzWord::kChannel;
      }
    }
  }
}

const std::vector<std::string>& TclFuzzScript::objectNames() {
  static const std::vector<std::string> names = {"", "vo1", "vo2"};
  return names;
}

const std::vector<std::string>& TclFuzzScript::variableNames() {
  // Scalars, an array element and its array, a namespace variable, and a
  // name in a namespace that does not exist.
  static const std::vector<std::string> names = {"c", "d",   "a(x)",
                                                 "a", "::g", "nosuch::v"};
  return names;
}

void TclFuzzScript::parseScript(const std::string& text, int index, int depth) {
  for (const RawCommand& raw : SplitCommands(text, kMaxCommands, kMaxWords)) {
    TclFuzzCommand command;
    command.objectCall = IsObjectCall(raw[0]);
    command.words.push_back(
        command.objectCall
            ? ClassifyWord(raw[0])
            : TclFuzzWord{TclFuzzWord::kText, CommandName(raw[0].text), 0});
    for (size_t i = 1; i < raw.size(); ++i)
      command.words.push_back(ClassifyWord(raw[i]));
    bool hasBody = false;
    if (command.objectCall) {
      hasBody = FenceObjectCall(command, raw);
    } else {
      FenceCommand(command, raw);
      hasBody = (command.words[0].text == "dv::loop" ||
                 command.words[0].text == "dv::foreach") &&
                raw.size() > 2;
    }
    if (hasBody) command.words.back() = bodyWord(raw.back().text, depth);
    scripts_[index].push_back(std::move(command));
  }
}

TclFuzzWord TclFuzzScript::bodyWord(const std::string& text, int depth) {
  if (depth + 1 >= kMaxDepth || scriptCount() >= kMaxScripts)
    return TclFuzzWord{TclFuzzWord::kBody, std::string(), -1};
  const int index = scriptCount();
  scripts_.emplace_back();
  parseScript(text, index, depth + 1);
  return TclFuzzWord{TclFuzzWord::kBody, std::string(), index};
}
