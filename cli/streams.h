// SPDX-License-Identifier: MIT
// The program's standard output and error, and what it knows of the terminal
// behind them.
#pragma once

#include <cerrno>
#include <cstring>
#include <string_view>

#include "cli/output.h"

namespace cli {

class Terminal;

constexpr std::string_view programName = "brantel-calc-cli";

// Exit status for an input or output failure and for a usage error.
constexpr int troubleStatus = 2;

// Standard output and error, written through buffers that remember a failed
// write.
struct Streams {
  cli::Output out{1};
  cli::Output err{2};

  // True once standard output could not be written. A closed pipe (the
  // reader is gone, as with "| head -1") ends the program quietly; any other
  // failure is reported once.
  bool outputFailed() {
    const int error = out.error();
    if (error == 0) return false;
    if (error != EPIPE && !reported_) {
      err << programName << ": write error: " << std::strerror(error) << '\n';
      err.flush();
      reported_ = true;
    }
    return true;
  }

  int fail(std::string_view what, int error) {
    err << programName << ": " << what;
    if (error != 0) err << ": " << std::strerror(error);
    err << '\n';
    err.flush();
    return troubleStatus;
  }

 private:
  bool reported_ = false;
};

// Whether the file descriptor is a terminal (on Windows a console, not
// merely a character device: _isatty is true for NUL too).
bool isTerminal(int fd);
// Whether errors are shown in colour: both streams on a terminal that
// understands escape sequences, and NO_COLOR not set.
bool wantColor();
// True when the terminal's characters are UTF-8 (the user's locale says so).
bool utf8Terminal();
// Flushes what is left; the exit status of the whole session.
int finish(Terminal& terminal, Streams& streams);

}  // namespace cli
