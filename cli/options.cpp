// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include <string_view>

#include "cli/streams.h"

namespace cli {
namespace {

// Turns the arguments into one ordered list of expressions and files plus two flags, in a single
// pass from left to right. File names are only recorded here, and the caller opens them. Help, the
// version and a usage error end the pass at once with an exit status, so later arguments are not
// looked at; an empty result tells the caller to go on.
constexpr std::string_view usage =
    "Usage: brantel-calc-cli [OPTION]... [--] [EXPRESSION]...\n"
    "Evaluates each EXPRESSION and each script FILE, in the order given, in one\n"
    "session, and prints every result on a line of its own. Without expressions\n"
    "or files, reads one input per line from standard input; on a terminal with\n"
    "a \">> \" prompt, line editing, Tab completion and history.\n"
    "\n"
    "  -f, --file FILE  run each line of FILE as one input (- for standard input);\n"
    "                   a line starting with # is a comment\n"
    "  -i               go on interactively after the expressions and files\n"
    "  -q               no banner when the interactive session starts\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "  --               treat every later argument as an expression (for -2^2)\n"
    "\n"
#ifdef _WIN32
    "Ctrl-C discards the line being typed; Ctrl-Z then Enter ends the session.\n"
#else
    "Ctrl-C discards the line being typed; Ctrl-D ends the session.\n"
#endif
    "Exit status: 0 when every input succeeded, 1 when one failed, 2 for a usage\n"
    "error, a file that cannot be read, or a read or write failure.\n"
    "The manual page brantel-calc-cli(1) tells more.\n";

}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& options, Streams& streams) {
  bool optionsEnded = false;
  const auto usageError = [&](std::string_view message) {
    streams.err << programName << ": " << message << "\n"
                << "Try 'brantel-calc-cli --help' for more information.\n";
    return troubleStatus;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A dash needs a letter or a second dash after it to count as an option: "-2^2", "-(3)" and a
    // lone "-" are expressions, while "-x" is taken for an option and needs "--" before it.
    const bool looksLikeOption = argument.size() > 1 && argument[0] == '-' &&
                                 (argument[1] == '-' || (argument[1] >= 'a' && argument[1] <= 'z') ||
                                  (argument[1] >= 'A' && argument[1] <= 'Z'));
    // Tested first, so that after "--" even "-h" or another "--" is an expression.
    if (optionsEnded || !looksLikeOption) {
      options.sources.push_back({false, std::string(argument)});
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      streams.out << usage;
      // Flushed before the status is chosen, so that a failed write of the help text gives
      // troubleStatus and not 0.
      streams.out.flush();
      return streams.outputFailed() ? troubleStatus : 0;
    } else if (argument == "-V" || argument == "--version") {
      // The literals are joined at compile time, so BRANTEL_VERSION must itself be a string
      // literal.
      streams.out << "brantel-calc-cli " BRANTEL_VERSION "\n";
      streams.out.flush();
      return streams.outputFailed() ? troubleStatus : 0;
    } else if (argument == "-i") {
      options.interactiveAfter = true;
    } else if (argument == "-q") {
      options.quiet = true;
    } else if (argument == "-f" || argument == "--file") {
      if (i + 1 >= argc) return usageError("option '" + std::string(argument) + "' needs a file name");
      // Takes the next argument whatever it looks like: "-f -q" names a file "-q" and does not set
      // `quiet`.
      options.sources.push_back({true, argv[++i]});
    } else if (argument.starts_with("--file=")) {
      // "--file=" is 7 characters long, so "--file=a.txt" leaves "a.txt".
      options.sources.push_back({true, std::string(argument.substr(7))});
    } else {
      // Short options are not split, so "-iq" ends up here.
      return usageError("unknown option '" + std::string(argument) + "'");
    }
  }
  return std::nullopt;
}

}  // namespace cli
