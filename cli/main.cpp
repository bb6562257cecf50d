// SPDX-License-Identifier: MIT
// brantel-calc-cli: the calculator's engine in a terminal. Evaluates its
// expression arguments and script files in order, in one session, then
// standard input one line at a time (interactively on a terminal).
#include <clocale>
#include <csignal>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/input.h"
#include "cli/options.h"
#include "cli/prompt.h"
#include "cli/terminal.h"
#include "cli/streams.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define BRANTEL_OPEN _open
#define BRANTEL_CLOSE _close
// Script files are read as bytes, like standard input.
constexpr int openFlags = _O_RDONLY | _O_BINARY;
#else
#include <fcntl.h>
#include <unistd.h>
#define BRANTEL_OPEN open
#define BRANTEL_CLOSE close
constexpr int openFlags = O_RDONLY;
#endif

namespace cli {
namespace {

// Closes the files it opened, whatever happens.
struct OpenFiles {
  std::vector<Source>* sources = nullptr;
  ~OpenFiles() {
    for (const Source& source : *sources) {
      if (source.isFile && source.fd > 0) BRANTEL_CLOSE(source.fd);
    }
  }
};

int run(int argc, char** argv, Streams& streams) {
  Options options;
  if (const std::optional<int> answered = parseOptions(argc, argv, options, streams)) return *answered;

  // Every file is opened before anything runs.
  OpenFiles openFiles{&options.sources};
  bool readsStandardInput = false;
  for (Source& source : options.sources) {
    if (!source.isFile) continue;
    if (source.text == "-") {
      source.fd = 0;
      readsStandardInput = true;
      continue;
    }
    source.fd = BRANTEL_OPEN(source.text.c_str(), openFlags);
    if (source.fd < 0) return streams.fail("cannot read " + source.text, errno);
  }

  const bool interactive = isTerminal(0) && (options.sources.empty() || options.interactiveAfter);
  Terminal::Options terminalOptions;
  terminalOptions.colorErrors = interactive && wantColor();
  if (interactive) {
    // What is typed is what is evaluated: the line editor works in the
    // user's locale, and a non-UTF-8 terminal speaks Latin-1.
    std::setlocale(LC_CTYPE, "");
    terminalOptions.latin1Text = !utf8Terminal();
  }
  Terminal terminal(streams.out, streams.err, terminalOptions);
  for (const Source& source : options.sources) {
    if (!source.isFile) {
      terminal.feed(source.text);
      if (terminal.quitRequested()) break;
      continue;
    }
    const ReadOutcome outcome = feedLines(source.fd, true, terminal, streams);
    if (outcome == ReadOutcome::Failed) return troubleStatus;
    if (outcome == ReadOutcome::Quit) break;
  }
  // Standard input goes on after the sources only with -i (and not when it
  // was read as a file already).
  if (terminal.quitRequested() || (!options.sources.empty() && !options.interactiveAfter) || readsStandardInput) {
    return finish(terminal, streams);
  }
  if (interactive) return runInteractive(terminal, streams, !options.quiet);
  if (feedLines(0, false, terminal, streams) == ReadOutcome::Failed) return troubleStatus;
  return finish(terminal, streams);
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes in and out as they are: a text-mode stream would end every line in
  // CR LF and take a Control-Z byte for the end of the input.
  for (const int fd : {0, 1, 2}) {
    if (!cli::isTerminal(fd)) _setmode(fd, _O_BINARY);
  }
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  // The arguments as UTF-8, from the wide command line: argv has them in the
  // ANSI code page, which cannot hold "×" or "π".
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::string> utf8;
  for (int i = 0; wide && i < count; ++i) {
    const LPWSTR argument = wide.get()[i];
    const int size = WideCharToMultiByte(CP_UTF8, 0, argument, -1, nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argument, -1, text.data(), size, nullptr, nullptr);
    utf8.push_back(std::move(text));
  }
  std::vector<char*> pointers;
  for (std::string& argument : utf8) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  if (wide) {
    argc = count;
    argv = pointers.data();
  }
#else
  // A reader that goes away shows as a failed write (EPIPE), which ends the
  // program quietly, instead of as a signal in the middle of a line.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  cli::Streams streams;
  try {
    return cli::run(argc, argv, streams);
  } catch (const std::exception& error) {
    return streams.fail(error.what(), 0);
  } catch (...) {
    return streams.fail("unexpected failure", 0);
  }
}
