// TclFuzzScript: the fuzz input of the Tcl-layer fuzzer read as a short
// script of dv:: commands.
//
// The input is text, so that seeds and findings stay readable and the
// dictionary's words mean something to the fuzzer:
//   - commands end at a newline or ";", words at blanks or tabs;
//   - a word that begins with "{" runs to its matching "}" (nesting
//     counted) and stands for the text between them;
//   - the first word names the command: one of the dv:: command words
//     (with or without "dv::"), or break, continue, error, return, rename,
//     or chan (the fenced channel command, tcl_fuzz_channels.h);
//     a first word "$" or "$name" calls the view object whose command
//     name is that value, and a first word of objectNames calls that
//     object (an object call); any other first word picks a
//     dv:: command by its bytes, so that every mutation still runs
//     something;
//   - "$" stands for the result of the previous command, "$name" for the
//     value of the Tcl variable name (so cursor objects travel between
//     commands as objects, as in real scripts), "@k" for the k-th file of
//     the sandbox, "#" for the sandbox's open channel.
//
// Nothing in the input is evaluated by Tcl as a script. Words reach the
// commands through Tcl_EvalObjv, and the few places where a dv:: command
// evaluates or touches the outside world are fenced in here:
//   - file names (dv::file open, dv::file end) are always sandbox files;
//   - variable names (dv::cursor, dv::loop, dv::foreach, the loop of view
//     objects) come from a fixed set; the properties dv::foreach binds
//     keep the characters of property words;
//   - the expressions of dv::loop, dv::foreach and the loop of view objects keep
//     only digits, signs, blanks, parentheses and hex letters, so no
//     command or variable substitution and no exponentiation can happen;
//   - a loop body (dv::loop, dv::foreach, $obj loop) is parsed as a nested script (at
//     most kMaxDepth deep) and run by the runner's own command;
//   - view objects get names from a fixed set (objectNames) or name
//     themselves, so that no object replaces a command of Tcl or of the
//     runner; rename takes an object (checked by the runner when it runs)
//     to a name of that set or deletes it; an object call whose value is
//     not a view object is not run;
//   - the patterns of dv::select and of the select option of view objects
//     (-glob, -globnc, -regexp) are cut to what
//     Tcl matches in bounded time: at most 64 bytes, at most two "*" in a
//     glob pattern, no counted repetitions or back references in a regular
//     expression (Tcl's own matching would otherwise run for minutes on a
//     few bytes, which is no finding of ours).
// Decimal numbers from 1000 up to 2147483646 are reduced modulo 1000:
// they would only ask for huge but legitimate views (slow, not wrong),
// while small numbers and the values at and past the 32-bit limits, where
// faults live, stay as written.

#ifndef RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_SCRIPT_H
#define RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_SCRIPT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TclFuzzWord {
  enum Kind {
    kText,      // text: the word itself
    kVariable,  // text: a variable name; the value is passed
    kResult,    // the previous command's result
    kFile,      // index: a sandbox file
    kChannel,   // the sandbox channel
    kBody,      // index: a nested script of the same TclFuzzScript, or
                // -1 for an empty one
  };
  Kind kind;
  std::string text;
  int index;
};

struct TclFuzzCommand {
  std::vector<TclFuzzWord> words;  // words[0] is the command name
  // words[0] is the value of a variable or of the last result, to be run
  // only when it names a view object.
  bool objectCall = false;
};

class TclFuzzScript {
 public:
  static constexpr int kMaxCommands = 64;  // per nested script
  static constexpr int kMaxDepth = 4;      // dv::loop bodies inside bodies
  static constexpr int kMaxScripts = 32;   // top level and bodies
  static constexpr int kMaxWords = 16;     // per command, name included

  // Parses the input; bodies beyond the limits become empty scripts, and
  // commands or words beyond the limits are dropped.
  TclFuzzScript(const uint8_t* data, size_t size);

  // Script 0 is the top level; bodies have higher numbers.
  int scriptCount() const { return static_cast<int>(scripts_.size()); }
  const std::vector<TclFuzzCommand>& script(int index) const {
    return scripts_[index];
  }

  // Some word names a sandbox file, or the sandbox channel.
  bool namesFiles() const { return namesFiles_; }
  bool namesChannel() const { return namesChannel_; }

  // The Tcl variable names a fuzz script may write.
  static const std::vector<std::string>& variableNames();
  // The names a fuzz script may give view objects ("" names none).
  static const std::vector<std::string>& objectNames();

 private:
  // Parses text as script number index, at the given nesting depth.
  void parseScript(const std::string& text, int index, int depth);
  // A body word for text parsed as a new script one level deeper than
  // depth; past the limits, the body is empty (index -1).
  TclFuzzWord bodyWord(const std::string& text, int depth);

  std::vector<std::vector<TclFuzzCommand>> scripts_;
  bool namesFiles_;
  bool namesChannel_;
};

#endif  // RIZERIZU_TCLBINDING_FUZZ_TCL_FUZZ_SCRIPT_H
