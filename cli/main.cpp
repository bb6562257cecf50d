// SPDX-License-Identifier: MIT
// brantel-calc-cli: the calculator's engine in a terminal. Evaluates its
// arguments, or standard input one line at a time, in one session.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "cli/session.h"

#ifdef _WIN32
#include <io.h>
#define BRANTEL_ISATTY _isatty
#define BRANTEL_READ _read
#else
#include <unistd.h>
#define BRANTEL_ISATTY isatty
#define BRANTEL_READ read
#endif

#ifdef BRANTEL_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace {

constexpr std::string_view usage =
    "Usage: brantel-calc-cli [OPTION]... [--] [EXPRESSION]...\n"
    "Evaluates each EXPRESSION in one session and prints its result, one line each.\n"
    "Without expressions, reads one input per line from standard input; on a\n"
    "terminal with a \">> \" prompt, line editing and history.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             treat every later argument as an expression (for -2^2)\n"
    "\n"
    "Exit status: 0 when every input succeeded, 1 when one failed, 2 for a usage error.\n";

constexpr std::string_view programName = "brantel-calc-cli";

// A line longer than this without a line feed is refused rather than held
// in memory until the machine runs out.
constexpr std::size_t maxLineBytes = std::size_t{256} << 20;

// Exit status for an input or output failure and for a usage error.
constexpr int troubleStatus = 2;

bool isTerminal(int fd) { return BRANTEL_ISATTY(fd) != 0; }

bool wantColor() {
  const char* noColor = std::getenv("NO_COLOR");
  return isTerminal(1) && isTerminal(2) && (noColor == nullptr || *noColor == '\0');
}

// Standard output and error, written through buffers that remember a failed
// write.
struct Streams {
  cli::DescriptorBuffer outBuffer{1};
  cli::DescriptorBuffer errBuffer{2};
  std::ostream out{&outBuffer};
  std::ostream err{&errBuffer};

  // True once standard output could not be written. A closed pipe (the
  // reader is gone, as with "| head -1") ends the program quietly; any other
  // failure is reported once.
  bool outputFailed() {
    const int error = outBuffer.error();
    if (error == 0) return false;
    if (error != EPIPE) {
      err << programName << ": write error: " << std::strerror(error) << '\n';
      err.flush();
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
};

// Reads standard input in blocks and feeds it line by line. Output is
// flushed before each read that may wait, so that a program talking to us
// through pipes sees every answer before it sends the next line.
int runPiped(cli::Session& session, Streams& streams) {
  std::vector<char> block(1 << 16);
  std::string line;
  for (;;) {
    session.flush();
    if (streams.outputFailed()) return troubleStatus;
    const auto got = BRANTEL_READ(0, block.data(), static_cast<unsigned>(block.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return streams.fail("read error", errno);
    if (got == 0) break;
    const char* next = block.data();
    const char* const end = block.data() + got;
    while (next < end) {
      const auto* feed = static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
      const char* const stop = feed == nullptr ? end : feed;
      if (static_cast<std::size_t>(stop - next) > maxLineBytes - line.size()) {
        return streams.fail("input line longer than 256 MiB", 0);
      }
      line.append(next, stop);
      if (feed == nullptr) break;
      next = feed + 1;
      session.feed(line);
      line.clear();
      if (session.quitRequested()) {
        session.flush();
        return streams.outputFailed() ? troubleStatus : session.exitStatus();
      }
    }
  }
  // A last line without a line feed is an input too.
  if (!line.empty()) session.feed(line);
  session.flush();
  return streams.outputFailed() ? troubleStatus : session.exitStatus();
}

int runInteractive(cli::Session& session, Streams& streams) {
#ifdef BRANTEL_HAVE_LIBEDIT
  for (;;) {
    session.flush();
    if (streams.outputFailed()) return troubleStatus;
    const std::unique_ptr<char, decltype(&std::free)> input(readline(">> "), &std::free);
    if (!input) {
      streams.out << '\n';
      break;
    }
    if (*input.get() != '\0') add_history(input.get());
    session.feed(input.get());
    if (session.quitRequested()) break;
  }
#else
  std::string input;
  for (;;) {
    streams.out << ">> " << std::flush;
    if (streams.outputFailed()) return troubleStatus;
    if (!std::getline(std::cin, input)) {
      streams.out << '\n';
      break;
    }
    session.feed(input);
    if (session.quitRequested()) break;
  }
#endif
  session.flush();
  return streams.outputFailed() ? troubleStatus : session.exitStatus();
}

int run(int argc, char** argv, Streams& streams) {
  std::vector<std::string_view> expressions;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool looksLikeOption = argument.size() > 1 && argument[0] == '-' &&
                                 (argument[1] == '-' || (argument[1] >= 'a' && argument[1] <= 'z') ||
                                  (argument[1] >= 'A' && argument[1] <= 'Z'));
    if (optionsEnded || !looksLikeOption) {
      expressions.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      streams.out << usage << std::flush;
      return streams.outputFailed() ? troubleStatus : 0;
    } else if (argument == "-V" || argument == "--version") {
      streams.out << "brantel-calc-cli " BRANTEL_VERSION "\n" << std::flush;
      return streams.outputFailed() ? troubleStatus : 0;
    } else {
      streams.err << "brantel-calc-cli: unknown option '" << argument << "'\n"
                  << "Try 'brantel-calc-cli --help' for more information.\n";
      return troubleStatus;
    }
  }

  cli::Session session(streams.out, streams.err, wantColor() && expressions.empty() && isTerminal(0));
  if (!expressions.empty()) {
    for (const std::string_view expression : expressions) {
      session.feed(expression);
      if (session.quitRequested()) break;
    }
    session.flush();
    return streams.outputFailed() ? troubleStatus : session.exitStatus();
  }
  return isTerminal(0) ? runInteractive(session, streams) : runPiped(session, streams);
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // A reader that goes away shows as a failed write (EPIPE), which ends the
  // program quietly, instead of as a signal in the middle of a line.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  Streams streams;
  try {
    return run(argc, argv, streams);
  } catch (const std::exception& error) {
    return streams.fail(error.what(), 0);
  } catch (...) {
    return streams.fail("unexpected failure", 0);
  }
}
