// SPDX-License-Identifier: MIT
#include "cli/prompt.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input.h"
#include "cli/terminal.h"
#include "cli/streams.h"

#ifdef BRANTEL_HAVE_LIBEDIT
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "cli/line_editor.h"
#include "frontend/history.h"
#endif

namespace cli {
namespace {

#ifdef BRANTEL_HAVE_LIBEDIT

using frontend::HistoryFile;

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
const LineEditor* completingEditor = nullptr;
Terminal* completing = nullptr;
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
int runEditing(const LineEditor& editor, Terminal& terminal, Streams& streams) {
  // Ctrl-C interrupts the line editor (no automatic restart), which then
  // gives up its line; the session goes on with a fresh prompt.
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  *editor.catchSignals = 0;
  completingEditor = &editor;
  completing = &terminal;
  *editor.attemptedCompletionFunction = completeWord;
  *editor.completionEntryFunction = noCompletion;
  *editor.basicWordBreakCharacters = " \t\n+-*/^()=,<>!&|";
  *editor.completionAppendCharacter = '\0';
  const KeyByKey keyByKey;
  const InterruptOnlyWhileWaiting interruptions;
  keysAreUtf8 = utf8Terminal();
  // Before any other call into the editor, which sets itself up on the first.
  *editor.getcFunction = readKey;
  HistoryFile history(historyFile());
  editor.stifleHistory(int(HistoryFile::capacity));
  for (const std::string& entry : history.read()) editor.addHistory(entry.c_str());
  for (;;) {
    terminal.flush();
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
      if (frontend::HistoryWalk::saved(typed)) history.append(typed);
    }
    terminal.feed(input.get());
    if (terminal.quitRequested()) break;
  }
  completing = nullptr;
  completingEditor = nullptr;
  return finish(terminal, streams);
}

#endif

}  // namespace

int runInteractive(Terminal& terminal, Streams& streams, bool banner) {
  if (banner) {
    streams.out << programName << " " BRANTEL_VERSION " - "
#ifdef _WIN32
                << "Ctrl-Z then Enter quits\n";
#else
                << "Ctrl-D quits\n";
#endif
  }
#ifdef BRANTEL_HAVE_LIBEDIT
  if (const LineEditor* editor = lineEditor()) return runEditing(*editor, terminal, streams);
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
    terminal.feed(input);
    if (terminal.quitRequested()) break;
  }
  return finish(terminal, streams);
}

}  // namespace cli
