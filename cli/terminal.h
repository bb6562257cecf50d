// SPDX-License-Identifier: MIT
// The terminal companion's evaluator: a long-lived Interpreter fed one input
// line at a time, writing each outcome as one line on the output or error
// stream.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "script/interpreter/interpreter.h"

namespace cli {

class Terminal {
 public:
  struct Options {
    // Wraps error lines in red.
    bool colorErrors = false;
    // The terminal's text is Latin-1 rather than UTF-8 (a non-UTF-8 locale).
    bool latin1Text = false;
  };

  Terminal(Output& out, Output& err, Options options);
  Terminal(Output& out, Output& err) : Terminal(out, err, Options{}) {}

  // Evaluates one input line as read (without its line feed) and writes its
  // result or error. An input of nothing but blanks (as it runs, typed
  // symbols read: a no-break space is a blank), or one that ends the
  // session, shows no result; its error, if any, is still shown.
  void feed(std::string_view line);
  // A comment line of a script: counted as a line, as a blank input is,
  // and nothing shown for it, whatever "print" is bound to.
  void skipComment();

  // Writes what is buffered on the output stream.
  void flush() { out_.flush(); }

  // Set once exit or quit has run; the caller reads no further input.
  bool quitRequested() const { return quit_; }
  int exitStatus() const { return failed_ ? 1 : 0; }

  // Names that complete `word` (a name, or a chain ending in a partial
  // member name such as "o.al") from the session's bindings and members,
  // sorted; nothing is created.
  std::vector<std::string> completions(std::string_view word);

 private:
  std::string toSource(std::string_view line) const;
  std::string toTerminal(std::string_view latin1) const;

  script::Interpreter interpreter_;
  Output& out_;
  Output& err_;
  Options options_;
  bool failed_ = false;
  bool quit_ = false;
};

}  // namespace cli
