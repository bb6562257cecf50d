// SPDX-License-Identifier: MIT
// brantel-calc-cli: the calculator's engine in a terminal. Evaluates its
// arguments, or standard input one line at a time, in one session.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

bool isTerminal(int fd) { return BRANTEL_ISATTY(fd) != 0; }

bool wantColor() {
  const char* noColor = std::getenv("NO_COLOR");
  return isTerminal(1) && isTerminal(2) && (noColor == nullptr || *noColor == '\0');
}

// Reads standard input in blocks and feeds it line by line. Output is
// flushed before each read that may wait, so that a program talking to us
// through pipes sees every answer before it sends the next line.
int runPiped(cli::Session& session) {
  std::vector<char> block(1 << 16);
  std::string line;
  for (;;) {
    session.flush();
    const auto got = BRANTEL_READ(0, block.data(), static_cast<unsigned>(block.size()));
    if (got <= 0) break;
    const char* next = block.data();
    const char* const end = block.data() + got;
    while (next < end) {
      const auto* feed = static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
      if (feed == nullptr) {
        line.append(next, end);
        break;
      }
      line.append(next, feed);
      next = feed + 1;
      session.feed(line);
      line.clear();
      if (session.quitRequested()) {
        session.flush();
        return session.exitStatus();
      }
    }
  }
  // A last line without a line feed is an input too.
  if (!line.empty()) session.feed(line);
  session.flush();
  return session.exitStatus();
}

int runInteractive(cli::Session& session) {
#ifdef BRANTEL_HAVE_LIBEDIT
  for (;;) {
    session.flush();
    const std::unique_ptr<char, decltype(&std::free)> input(readline(">> "), &std::free);
    if (!input) {
      std::cout << '\n';
      break;
    }
    if (*input.get() != '\0') add_history(input.get());
    session.feed(input.get());
    if (session.quitRequested()) break;
  }
#else
  std::string input;
  for (;;) {
    std::cout << ">> " << std::flush;
    if (!std::getline(std::cin, input)) {
      std::cout << '\n';
      break;
    }
    session.feed(input);
    if (session.quitRequested()) break;
  }
#endif
  session.flush();
  return session.exitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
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
      std::cout << usage;
      return 0;
    } else if (argument == "-V" || argument == "--version") {
      std::cout << "brantel-calc-cli " BRANTEL_VERSION "\n";
      return 0;
    } else {
      std::cerr << "brantel-calc-cli: unknown option '" << argument << "'\n"
                << "Try 'brantel-calc-cli --help' for more information.\n";
      return 2;
    }
  }

  cli::Session session(std::cout, std::cerr, wantColor() && expressions.empty() && isTerminal(0));
  if (!expressions.empty()) {
    for (const std::string_view expression : expressions) {
      session.feed(expression);
      if (session.quitRequested()) break;
    }
    session.flush();
    return session.exitStatus();
  }
  return isTerminal(0) ? runInteractive(session) : runPiped(session);
}
