// SPDX-License-Identifier: MIT
// One terminal session: a long-lived Interpreter fed one input line at a
// time, writing each outcome as one line on the output or error stream.
#pragma once

#include <ostream>
#include <string_view>

#include "script/runtime/interpreter.h"

namespace cli {

class Session {
 public:
  // colorErrors wraps error lines in red.
  Session(std::ostream& out, std::ostream& err, bool colorErrors = false);

  // Evaluates one input line as read from the terminal (UTF-8, without its
  // line feed) and writes its result or error.
  void feed(std::string_view utf8Line);

  // Writes what is buffered on the output stream.
  void flush() { out_.flush(); }

  // Set once exit or quit has run; the caller reads no further input.
  bool quitRequested() const { return quit_; }
  int exitStatus() const { return failed_ ? 1 : 0; }

 private:
  script::Interpreter interpreter_;
  std::ostream& out_;
  std::ostream& err_;
  bool colorErrors_;
  bool failed_ = false;
  bool quit_ = false;
};

}  // namespace cli
