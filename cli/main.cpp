// SPDX-License-Identifier: MIT
// brantel-calc-cli: the calculator's engine in a terminal. Evaluates its
// expression arguments and script files in order, in one session, then
// standard input one line at a time (interactively on a terminal).
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "cli/session.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define BRANTEL_READ _read
#define BRANTEL_OPEN _open
#define BRANTEL_CLOSE _close
// Script files are read as bytes, like standard input.
constexpr int openFlags = _O_RDONLY | _O_BINARY;
#else
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#define BRANTEL_READ read
#define BRANTEL_OPEN open
#define BRANTEL_CLOSE close
constexpr int openFlags = O_RDONLY;
#endif

#ifdef BRANTEL_HAVE_LIBEDIT
#include "cli/history.h"
#include "cli/line_editor.h"
#endif

namespace {

constexpr std::string_view usage =
    "Usage: brantel-calc-cli [OPTION]... [--] [EXPRESSION]...\n"
    "Evaluates each EXPRESSION and each script FILE, in the order given, in one\n"
    "session, and prints every result on a line of its own. Without expressions\n"
    "or files, reads one input per line from standard input; on a terminal with\n"
    "a \">> \" prompt, line editing, Tab completion and history.\n"
    "\n"
    "  -f, --file FILE  run each line of FILE as one input (- for standard input);\n"
    "                   a first line starting with #! is skipped\n"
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

constexpr std::string_view programName = "brantel-calc-cli";

// A line longer than this without a line feed is refused rather than held
// in memory until the machine runs out.
constexpr std::size_t maxLineBytes = std::size_t{256} << 20;

// Exit status for an input or output failure and for a usage error.
constexpr int troubleStatus = 2;

#ifdef _WIN32
// A console, not merely a character device: _isatty is true for NUL too.
bool isTerminal(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Colour needs the console to understand escape sequences; older consoles
// do not, and then errors stay plain.
bool enableEscapes(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0 && SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
#else
bool isTerminal(int fd) { return isatty(fd) != 0; }
bool enableEscapes(int) { return true; }
#endif

bool wantColor() {
  const char* noColor = std::getenv("NO_COLOR");
  return isTerminal(1) && isTerminal(2) && (noColor == nullptr || *noColor == '\0') && enableEscapes(1) &&
         enableEscapes(2);
}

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

// One thing to run, in command-line order: an expression, or a script file
// (already opened, so that a missing file stops everything before anything
// runs).
struct Source {
  bool isFile = false;
  std::string text;  // the expression, or the file's name
  int fd = -1;
};

enum class Outcome { Continue, Quit, Failed };

// Reads a file descriptor in blocks and feeds it line by line; a last line
// without a line feed is an input too. Output is flushed before each read
// that may wait, so that a program talking to us through pipes sees every
// answer before it sends the next line. With `script` set, a first line
// starting with "#!" counts as a blank input. A UTF-8 byte-order mark at the
// very start, as some Windows editors write, is not part of the first line.
// A failure is reported here; the program then ends with troubleStatus.
Outcome feedLines(int fd, bool script, cli::Session& session, Streams& streams) {
  constexpr std::size_t blockSize = 1 << 16;
  const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
  // A line that ends inside the block it began in is fed from the block
  // itself; one that spans blocks is gathered in `line` first.
  std::string line;
  bool first = true;
  const auto feedLine = [&](std::string_view text) {
    if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (first && script && text.starts_with("#!")) text = {};
    first = false;
    session.feed(text);
    line.clear();
  };
  for (;;) {
    session.flush();
    if (streams.outputFailed()) return Outcome::Failed;
    const auto got = BRANTEL_READ(fd, block.get(), static_cast<unsigned>(blockSize));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      streams.fail("read error", errno);
      return Outcome::Failed;
    }
    if (got == 0) break;
    const char* next = block.get();
    const char* const end = block.get() + got;
    while (next < end) {
      const auto* feed = static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
      const char* const stop = feed == nullptr ? end : feed;
      if (static_cast<std::size_t>(stop - next) > maxLineBytes - line.size()) {
        streams.fail("input line longer than 256 MiB", 0);
        return Outcome::Failed;
      }
      if (feed == nullptr) {
        line.append(next, stop);
        break;
      }
      if (line.empty()) {
        feedLine(std::string_view(next, static_cast<std::size_t>(stop - next)));
      } else {
        line.append(next, stop);
        feedLine(line);
      }
      next = feed + 1;
      if (session.quitRequested()) return Outcome::Quit;
    }
  }
  if (!line.empty()) feedLine(line);
  return session.quitRequested() ? Outcome::Quit : Outcome::Continue;
}

// Flushes what is left; the exit status of the whole session.
int finish(cli::Session& session, Streams& streams) {
  session.flush();
  return streams.outputFailed() ? troubleStatus : session.exitStatus();
}

// True when the terminal's characters are UTF-8 (the user's locale says so).
bool utf8Terminal() {
#ifdef _WIN32
  return true;
#else
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
#endif
}

#ifdef BRANTEL_HAVE_LIBEDIT

volatile std::sig_atomic_t interrupted = 0;
extern "C" void onInterrupt(int) { interrupted = 1; }

// The line editor's keys are read here rather than by the editor itself, so
// that Control-C always ends the wait for a key: SIGINT is held back except
// while waiting (ppoll lets it through atomically), so it can neither slip
// in between the look at the flag and the wait nor arrive while the editor
// is busy drawing and be missed.
sigset_t waitingMask;
bool keysAreUtf8 = true;

// The next byte typed; -1 at the end of input or when interrupted.
int readByte() {
  for (;;) {
    if (interrupted) return -1;
    pollfd key{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&key, 1, nullptr, &waitingMask) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    unsigned char byte = 0;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return -1;
  }
}

// One character for the editor, which takes it as a wide character: a UTF-8
// sequence is decoded here (an invalid one gives U+FFFD); in other locales
// a byte is a character.
extern "C" int readKey(FILE*) {
  const int first = readByte();
  if (first < 0x80 || !keysAreUtf8) return first;
  int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  if (more == 0 || first > 0xF4) return 0xFFFD;
  int code = first & (0x3F >> more);
  while (more-- > 0) {
    const int next = readByte();
    if (next < 0) return -1;
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

// Holds SIGINT back for the prompt's life, but for the waits in readByte.
class InterruptOnlyWhileWaiting {
 public:
  InterruptOnlyWhileWaiting() {
    sigemptyset(&interrupt_);
    sigaddset(&interrupt_, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt_, &previous_);
    waitingMask = previous_;
    sigdelset(&waitingMask, SIGINT);
  }
  ~InterruptOnlyWhileWaiting() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptOnlyWhileWaiting(const InterruptOnlyWhileWaiting&) = delete;
  InterruptOnlyWhileWaiting& operator=(const InterruptOnlyWhileWaiting&) = delete;

  // Forgets a Control-C pressed since the last prompt, while a line ran.
  void forget() const {
    const timespec now{};
    while (sigtimedwait(&interrupt_, nullptr, &now) > 0) {
    }
    interrupted = 0;
  }

 private:
  sigset_t interrupt_{};
  sigset_t previous_{};
};

// The terminal's modes as the session found them, put back when it ends,
// also by SIGTERM, SIGQUIT or SIGHUP at the prompt (the line editor keeps
// the terminal in raw mode while it reads).
termios foundModes{};
extern "C" void onEndingSignal(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &foundModes);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Between prompts the terminal reads key by key instead of a line at a
// time. The line editor prints its prompt a moment before it switches to
// raw mode, and a Control-D typed in that moment would otherwise be taken
// by the terminal's own line editing as the end of an empty line, reach the
// line editor as a NUL byte, and be lost.
class KeyByKey {
 public:
  KeyByKey() : active_(tcgetattr(STDIN_FILENO, &foundModes) == 0) {
    if (!active_) return;
    keys_ = foundModes;
    keys_.c_lflag &= ~tcflag_t(ICANON);
    keys_.c_cc[VMIN] = 1;
    keys_.c_cc[VTIME] = 0;
    struct sigaction ending {};
    ending.sa_handler = onEndingSignal;
    sigemptyset(&ending.sa_mask);
    for (const int signal : {SIGTERM, SIGQUIT, SIGHUP}) sigaction(signal, &ending, nullptr);
    resume();
  }
  ~KeyByKey() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &foundModes);
  }
  KeyByKey(const KeyByKey&) = delete;
  KeyByKey& operator=(const KeyByKey&) = delete;

  // Again after the line editor has put its idea of the normal modes back.
  void resume() const {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &keys_);
  }

 private:
  bool active_;
  termios keys_{};
};

// Tab completion: names of the session, members after "name.".
const cli::LineEditor* completingEditor = nullptr;
cli::Session* completing = nullptr;
std::vector<std::string> offered;
std::size_t nextOffered = 0;

extern "C" char* offerCompletion(const char* word, int state) {
  if (state == 0) {
    offered = completing->completions(word);
    nextOffered = 0;
  }
  if (nextOffered >= offered.size()) return nullptr;
  return strdup(offered[nextOffered++].c_str());
}

extern "C" char** completeWord(const char* word, int, int) {
  // Never fall back to file names.
  *completingEditor->attemptedCompletionOver = 1;
  return completingEditor->completionMatches(word, offerCompletion);
}

extern "C" char* noCompletion(const char*, int) { return nullptr; }

// The interactive history: $XDG_STATE_HOME/brantel-calc/history, or
// ~/.local/state/brantel-calc/history. Empty when there is no home.
std::string historyFile() {
  std::string folder;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
    folder = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folder = std::string(home) + "/.local/state";
  } else {
    return {};
  }
  folder += "/brantel-calc";
  // Each level in turn; one that exists already is fine.
  for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
  return folder + "/history";
}

// The prompt with line editing, Tab completion and a history kept in a file.
int runEditing(const cli::LineEditor& editor, cli::Session& session, Streams& streams) {
  // Ctrl-C interrupts the line editor (no automatic restart), which then
  // gives up its line; the session goes on with a fresh prompt.
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  *editor.catchSignals = 0;
  completingEditor = &editor;
  completing = &session;
  *editor.attemptedCompletionFunction = completeWord;
  *editor.completionEntryFunction = noCompletion;
  *editor.basicWordBreakCharacters = " \t\n+-*/^()=,<>!&|";
  *editor.completionAppendCharacter = '\0';
  const KeyByKey keyByKey;
  const InterruptOnlyWhileWaiting interruptions;
  keysAreUtf8 = utf8Terminal();
  // Before any other call into the editor, which sets itself up on the first.
  *editor.getcFunction = readKey;
  cli::HistoryFile history(historyFile());
  editor.stifleHistory(int(cli::HistoryFile::capacity));
  for (const std::string& entry : history.read()) editor.addHistory(entry.c_str());
  for (;;) {
    session.flush();
    if (streams.outputFailed()) return troubleStatus;
    interruptions.forget();
    const std::unique_ptr<char, decltype(&std::free)> input(editor.readline(">> "), &std::free);
    keyByKey.resume();
    if (!input && interrupted) {
      streams.out << '\n';
      continue;
    }
    if (!input) {
      streams.out << '\n';
      break;
    }
    const std::string_view typed = input.get();
    if (typed.find_first_not_of(" \t\r") != std::string_view::npos) {
      editor.addHistory(input.get());
      // Added to the file at once, so that a crash loses nothing; an
      // unwritable file keeps the history in memory only.
      history.append(typed);
    }
    session.feed(input.get());
    if (session.quitRequested()) break;
  }
  completing = nullptr;
  completingEditor = nullptr;
  return finish(session, streams);
}

#endif

// One line typed at the terminal, without its line end, as UTF-8; false at
// the end of input (Ctrl-D, or on Windows Ctrl-Z then Enter). `pending`
// keeps what a read brought past the line, as a paste of several lines
// does.
bool readTerminalLine(std::string& line, [[maybe_unused]] std::string& pending) {
#ifdef _WIN32
  // The console's own wide characters, so that nothing depends on its code
  // page.
  const HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring wide;
  for (;;) {
    wchar_t buffer[512];
    DWORD got = 0;
    if (!ReadConsoleW(console, buffer, 512, &got, nullptr) || got == 0) return false;
    wide.append(buffer, got);
    if (!wide.empty() && wide.back() == L'\n') break;
  }
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) wide.pop_back();
  if (!wide.empty() && wide.front() == 0x1A) return false;
  line.assign(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr)),
              '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), line.data(), int(line.size()), nullptr, nullptr);
  return true;
#else
  line.clear();
  for (;;) {
    if (const std::size_t feed = pending.find('\n'); feed != std::string::npos) {
      line.append(pending, 0, feed);
      pending.erase(0, feed + 1);
      return true;
    }
    line += pending;
    pending.clear();
    char block[4096];
    const auto got = read(0, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // A last line without its line end is a line too.
    if (got <= 0) return !line.empty();
    pending.assign(block, static_cast<std::size_t>(got));
  }
#endif
}

int runInteractive(cli::Session& session, Streams& streams, bool banner) {
  if (banner) {
    streams.out << programName << " " BRANTEL_VERSION " - "
#ifdef _WIN32
                << "Ctrl-Z then Enter quits\n";
#else
                << "Ctrl-D quits\n";
#endif
  }
#ifdef BRANTEL_HAVE_LIBEDIT
  if (const cli::LineEditor* editor = cli::lineEditor()) return runEditing(*editor, session, streams);
#endif
  // Plain lines where there is no line editor.
  std::string input;
  std::string pending;
  for (;;) {
    streams.out << ">> ";
    streams.out.flush();
    if (streams.outputFailed()) return troubleStatus;
    if (!readTerminalLine(input, pending)) {
      streams.out << '\n';
      break;
    }
    session.feed(input);
    if (session.quitRequested()) break;
  }
  return finish(session, streams);
}


struct Options {
  std::vector<Source> sources;
  bool interactiveAfter = false;
  bool quiet = false;
};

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
  bool optionsEnded = false;
  const auto usageError = [&](std::string_view message) {
    streams.err << programName << ": " << message << "\n"
                << "Try 'brantel-calc-cli --help' for more information.\n";
    return troubleStatus;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool looksLikeOption = argument.size() > 1 && argument[0] == '-' &&
                                 (argument[1] == '-' || (argument[1] >= 'a' && argument[1] <= 'z') ||
                                  (argument[1] >= 'A' && argument[1] <= 'Z'));
    if (optionsEnded || !looksLikeOption) {
      options.sources.push_back({false, std::string(argument)});
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      streams.out << usage;
      streams.out.flush();
      return streams.outputFailed() ? troubleStatus : 0;
    } else if (argument == "-V" || argument == "--version") {
      streams.out << "brantel-calc-cli " BRANTEL_VERSION "\n";
      streams.out.flush();
      return streams.outputFailed() ? troubleStatus : 0;
    } else if (argument == "-i") {
      options.interactiveAfter = true;
    } else if (argument == "-q") {
      options.quiet = true;
    } else if (argument == "-f" || argument == "--file") {
      if (i + 1 >= argc) return usageError("option '" + std::string(argument) + "' needs a file name");
      options.sources.push_back({true, argv[++i]});
    } else if (argument.starts_with("--file=")) {
      options.sources.push_back({true, std::string(argument.substr(7))});
    } else {
      return usageError("unknown option '" + std::string(argument) + "'");
    }
  }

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
  cli::Session::Options sessionOptions;
  sessionOptions.colorErrors = interactive && wantColor();
  if (interactive) {
    // What is typed is what is evaluated: the line editor works in the
    // user's locale, and a non-UTF-8 terminal speaks Latin-1.
    std::setlocale(LC_CTYPE, "");
    sessionOptions.latin1Text = !utf8Terminal();
  }
  cli::Session session(streams.out, streams.err, sessionOptions);
  for (const Source& source : options.sources) {
    if (!source.isFile) {
      session.feed(source.text);
      if (session.quitRequested()) break;
      continue;
    }
    const Outcome outcome = feedLines(source.fd, true, session, streams);
    if (outcome == Outcome::Failed) return troubleStatus;
    if (outcome == Outcome::Quit) break;
  }
  // Standard input goes on after the sources only with -i (and not when it
  // was read as a file already).
  if (session.quitRequested() || (!options.sources.empty() && !options.interactiveAfter) || readsStandardInput) {
    return finish(session, streams);
  }
  if (interactive) return runInteractive(session, streams, !options.quiet);
  if (feedLines(0, false, session, streams) == Outcome::Failed) return troubleStatus;
  return finish(session, streams);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes in and out as they are: a text-mode stream would end every line in
  // CR LF and take a Control-Z byte for the end of the input.
  for (const int fd : {0, 1, 2}) {
    if (!isTerminal(fd)) _setmode(fd, _O_BINARY);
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
  Streams streams;
  try {
    return run(argc, argv, streams);
  } catch (const std::exception& error) {
    return streams.fail(error.what(), 0);
  } catch (...) {
    return streams.fail("unexpected failure", 0);
  }
}
