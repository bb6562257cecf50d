// SPDX-License-Identifier: MIT
#ifdef _WIN32
#include <process.h>
#else
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/output.h"
#include "tests/cli/process.h"

namespace cli {
namespace {

using testing::Result;
using testing::runProgram;

const std::string program = BRANTEL_CLI_PATH;

struct SessionCase {
  std::string name;
  std::string input;
  std::string out;
  std::string err;
  int status;
};
void PrintTo(const SessionCase& row, std::ostream* out) { *out << row.name; }

class PipedSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PipedSession, WritesResultsAndErrorsAndExits) {
  const SessionCase& row = GetParam();
  const Result result = runProgram(program, {}, row.input);
  EXPECT_EQ(result.out, row.out);
  EXPECT_EQ(result.err, row.err);
  EXPECT_EQ(result.status, row.status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PipedSession,
    ::testing::Values(
        SessionCase{"arithmetic", "1+2\n2^10\n1/3\n", "3\n1024\n0.333333333333333\n", "", 0},
        SessionCase{"variables persist", "x = 4\nx * x\n", "4\n16\n", "", 0},
        SessionCase{"error then recovery", "1 2\n5\n", "5\n", "near line 1: Error before the newline\n", 1},
        SessionCase{"unknown error loses its line feed", "sqrt()\n", "", "near line 1: Unkown Error\n", 1},
        SessionCase{"blank lines show nothing but count", "\n \t\n1 2\n", "", "near line 3: Error before the newline\n",
                    1},
        SessionCase{"last line without line feed", "7\n8", "7\n8\n", "", 0},
        SessionCase{"byte-order mark at the start", "\xEF\xBB\xBF" "1+1\n\xEF\xBB\xBF" "2\n", "2\n",
                    "near line 2: Value Error\n", 1},
        SessionCase{"no input", "", "", "", 0},
        SessionCase{"carriage returns are blanks", "1+1\r\n", "2\n", "", 0},
        SessionCase{"a lone no-break space shows nothing but counts", "\xc2\xa0\n\xe2\x80\xaf \n1 2\n", "",
                    "near line 3: Error before the newline\n", 1},
        SessionCase{"exit ends after its line and shows nothing", "1\nexit()\n2\n", "1\n", "", 0},
        SessionCase{"exit inside an expression", "1\nx = exit()\n3\n", "1\n", "", 0},
        SessionCase{"exit that fails still shows its error", "2 + exit()\n3\n", "", "near line 1: Not a Number\n", 1},
        SessionCase{"quit after a failure", "x\nquit\n3\n", "", "near line 1: Variable \"x\" is undefined\n", 1},
        SessionCase{"typed symbols", "2\xc3\x97" "3\n5\xe2\x88\x92" "2\n\xcf\x80*2\n\xe2\x88\x9a(16)\n8\xc3\xb7" "2\n",
                    "6\n3\n6.28318530717959\n4\n4\n", "", 0},
        SessionCase{"spaces from web pages, and pi beside a name", "12\xc2\xa0\xc3\x97\xc2\xa0" "3\nr\xcf\x80 = 1\n",
                    "36\n", "near line 2: Variable \"r\" is undefined\n", 1},
        // The symbol sits in the bytes after the last whole eight.
        SessionCase{"typed symbols past eight bytes", "1000000 + 2\xc3\x97" "3\n", "1000006\n", "", 0},
        SessionCase{"rebound print", "print = 2\n3\n", "",
                    "Cannot show the result: \"print\" is not a function\n"
                    "Cannot show the result: \"print\" is not a function\n",
                    1},
        // A Control-Z byte is an input character, also on Windows, where a
        // text-mode stream would take it for the end of the input.
        SessionCase{"control-Z is a byte like any other", "1\n\x1a\n2\n", "1\n2\n", "near line 2: Value Error\n", 1},
        SessionCase{"NUL byte", std::string("1\0 2\n3\n", 7), "3\n", "near line 1: Error before the newline\n", 1},
        SessionCase{"non-Latin-1 becomes ?", "\xe2\x82\xac\n", "", "near line 1: Value Error\n", 1},
        SessionCase{"a range failure leaks nothing into the next line",
                    "sqrt 9-1\n2+2\nsqrt()=5\n0\nsqrt()1x\ny = 5\ny\nsqrt() + 1\n7\n", "4\n0\n5\n5\n7\n",
                    "near line 1: Unkown Error\nnear line 3: Unkown Error\nnear line 5: Unkown Error\n"
                    "near line 8: Unkown Error\n",
                    1}));

#ifndef _WIN32
// These need a child process set up between fork and exec.

// What the program does when its own streams fail: the setup runs in the
// child before the program starts.
struct StreamCase {
  std::string name;
  std::function<void()> setup;
  std::string input;
  std::string err;
  int status;
};
void PrintTo(const StreamCase& row, std::ostream* out) { *out << row.name; }

class BrokenStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(BrokenStreams, AreReportedWithStatusTwo) {
  const StreamCase& row = GetParam();
  const Result result = runProgram(program, {}, row.input, false, row.setup);
  EXPECT_EQ(result.err, row.err);
  EXPECT_EQ(result.status, row.status);
}

void replaceStream(int fd, const char* path, int flags) {
  const int opened = open(path, flags);
  dup2(opened, fd);
  close(opened);
}

std::string repeatLine(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenStreams,
    ::testing::Values(
        StreamCase{"input is a directory", [] { replaceStream(0, "/", O_RDONLY); }, "",
                   "brantel-calc-cli: read error: Is a directory\n", 2},
        StreamCase{"input is closed", [] { close(0); }, "", "brantel-calc-cli: read error: Bad file descriptor\n", 2},
        StreamCase{"output device is full", [] { replaceStream(1, "/dev/full", O_WRONLY); }, "1\n2\n",
                   "brantel-calc-cli: write error: No space left on device\n", 2},
        // The reader went away and SIGPIPE is ignored: the program must stop
        // at once and quietly instead of evaluating on into the void.
        StreamCase{"reader gone, SIGPIPE ignored",
                   [] {
                     int ends[2];
                     if (pipe(ends) != 0) _exit(126);
                     close(ends[0]);
                     dup2(ends[1], 1);
                     close(ends[1]);
                   },
                   repeatLine("1+1\n", 200'000), "", 2}));

TEST(CliInput, ALineWithoutEndPastTheLimitIsRefused) {
  const std::string line((std::size_t{256} << 20) + 1, '1');
  const Result result = runProgram(program, {}, "2\n" + line);
  EXPECT_EQ(result.out, "2\n");
  EXPECT_EQ(result.err, "brantel-calc-cli: input line longer than 256 MiB\n");
  EXPECT_EQ(result.status, 2);
}

// The address-space limit does not mix with AddressSanitizer, which
// reserves terabytes of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif

// One member with a megabyte name, then its object doubled over and over:
// the memory budget stops it long before 1 GiB of address space is used,
// and the session goes on.
TEST(CliInput, DoublingAHugeNameStaysInsideOneGiB) {
  if (addressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  std::string input = "o = Object()\no." + std::string(1 << 20, 'n') + " = 1\n";
  for (int i = 0; i < 12; ++i) input += "o.a = o\no.b = o\n";
  input += "7\n";
  const Result result = runProgram(program, {}, input, false, [] {
    const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
    setrlimit(RLIMIT_AS, &limit);
  });
  EXPECT_NE(result.err.find(": Unkown Error\n"), std::string::npos) << result.err.substr(0, 200);
  ASSERT_GE(result.out.size(), 2u);
  EXPECT_EQ(result.out.substr(result.out.size() - 2), "7\n");
  EXPECT_EQ(result.status, 1);
}

#endif

TEST(CliOutput, BothStreamsOnOnePipeKeepTheirOrder) {
  const Result result = runProgram(program, {}, "1\nx\n2\ny\n3\n", true);
  EXPECT_EQ(result.out,
            "1\nnear line 2: Variable \"x\" is undefined\n2\nnear line 4: Variable \"y\" is undefined\n3\n");
}

// A number's line is made only when something else follows it; it must
// still land exactly where it was written, across every refill of a small
// buffer.
// Text made straight in the buffer keeps its place among other writes,
// also where the buffer has to be written out first to make room.
TEST(CliOutput, TextMadeInTheBufferKeepsItsPlace) {
  std::string written;
  std::string expected;
  {
    Output output(written, 64);
    for (int i = 0; i < 50; ++i) {
      const std::string line = std::to_string(i) + ".25\n";
      char* const room = output.room(48);
      std::memcpy(room, line.data(), line.size());
      output.commit(room + line.size());
      expected += line;
      if (i % 7 == 0) {
        output.write("text ");
        output.put('!');
        expected += "text !";
      }
      if (i % 11 == 0) output.flush();
    }
  }
  EXPECT_EQ(written, expected);
}

TEST(CliOutput, LatinOneResultsLeaveAsUtf8) {
  // The only non-ASCII text an input can produce is its own echo in an
  // error; a Latin-1 letter in a name fails on the byte, reported in ASCII.
  const Result result = runProgram(program, {}, "\xc3\xa9\n");
  EXPECT_EQ(result.err, "near line 1: Value Error\n");
}

TEST(CliOutput, AMegabyteLineIsOneInput) {
  std::string line;
  for (int i = 0; i < 250'000; ++i) line += "1 + ";
  line += "1\n";
  const Result result = runProgram(program, {}, line + "2\n");
  EXPECT_EQ(result.out, "250001\n2\n");
  EXPECT_EQ(result.status, 0);
}

TEST(CliArguments, EachArgumentIsOneInput) {
  const Result result = runProgram(program, {"x = 2", "x ^ 10", "-2^2", "--", "-pi"}, "ignored\n");
  EXPECT_EQ(result.out, "2\n1024\n4\n-3.14159265358979\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(runProgram(program, {"1 +"}, "").status, 1);
  EXPECT_EQ(runProgram(program, {"exit()", "oops("}, "").status, 0);
}

TEST(CliArguments, UnicodeArgumentsArriveWhole) {
  const Result result = runProgram(program, {"2\xc3\x97" "3", "\xcf\x80*2", "\xc3\xa9"}, "");
  EXPECT_EQ(result.out, "6\n6.28318530717959\n");
  EXPECT_EQ(result.err, "near line 3: Value Error\n");
}

// The null device is not a terminal: no prompt, no banner, nothing read.
TEST(CliInput, TheNullDeviceIsNoTerminal) {
#ifdef _WIN32
  const Result result = runProgram(program, {}, "", false, {}, true);
#else
  const Result result = runProgram(program, {}, "", false, [] {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    close(null);
  });
#endif
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(CliArguments, BlankAndExitArgumentsShowNothing) {
  const Result result = runProgram(program, {"1", " ", "y = quit", "5"}, "");
  EXPECT_EQ(result.out, "1\n");
  EXPECT_EQ(result.status, 0);
}

// Script files, written to the test's temporary folder. Test cases run as
// processes of their own, side by side, and each writes these files when it
// starts: written under a name of its own and renamed into place, a file is
// never seen half written.
std::string writeFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "brantel-cli-" + name;
#ifdef _WIN32
  const std::string partial = path + "." + std::to_string(_getpid());
#else
  const std::string partial = path + "." + std::to_string(getpid());
#endif
  FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  std::rename(partial.c_str(), path.c_str());
  return path;
}

struct ScriptCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string input;
  std::string out;
  std::string err;
  int status;
};
void PrintTo(const ScriptCase& row, std::ostream* out) { *out << row.name; }

class ScriptFiles : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptFiles, RunInOrderInOneSession) {
  const ScriptCase& row = GetParam();
  const Result result = runProgram(program, row.arguments, row.input);
  EXPECT_EQ(result.out, row.out);
  EXPECT_EQ(result.err, row.err);
  EXPECT_EQ(result.status, row.status);
}

const std::string shebang = writeFile("shebang", "#!/usr/bin/env -S brantel-calc-cli -f\nx = 2\nx^3\n");
const std::string withComments = writeFile("comments", "# a session\nx = 3\n# 3\n  # not a comment: blanks first\ny\n");
const std::string withMark = writeFile("mark", "\xEF\xBB\xBF#!/usr/bin/env -S brantel-calc-cli -f\n1+1\n");
const std::string second = writeFile("second", "y = x * 10\n# a comment, also further down\ny + 1");
const std::string printRebound = writeFile("rebound", "print = 2\n# a comment\n\n# another\n");

// A saved session piped in prints what running it with -f prints: its
// first line makes it a script, whose comment lines show nothing.
class SavedSessions : public ::testing::TestWithParam<std::string> {};

TEST_P(SavedSessions, PipedInPrintWhatDashFPrints) {
  const std::string path = writeFile("piped-" + std::to_string(std::hash<std::string>{}(GetParam())), GetParam());
  const Result piped = runProgram(program, {}, GetParam());
  const Result file = runProgram(program, {"-f", path}, "");
  EXPECT_EQ(piped.out, file.out);
  EXPECT_EQ(piped.err, file.err);
  EXPECT_EQ(piped.status, file.status);
  EXPECT_FALSE(file.out.empty() && file.err.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SavedSessions,
    ::testing::Values(
        "#!/usr/bin/env -S brantel-calc-cli -f\nx = 2\n# 2\nx^3\n# 8\n",
        "\xEF\xBB\xBF#!/usr/bin/env -S brantel-calc-cli -f\r\n1+1\r\n# 2\r\n",
        "#!/usr/bin/env -S brantel-calc-cli -f\n #x\n# near line 2: Value Error\n\n# a comment\ny\n"
        "# near line 5: Variable \"y\" is undefined\n  1\n# 1\n",
        "#!/usr/bin/env -S brantel-calc-cli -f\nprint = 2\n# 2\n# only comments after it\n",
        "#!/usr/bin/env -S brantel-calc-cli -f\na = 2\n# 2\n#plot variable x\n#plot from -a\n#plot to a\n"
        "#plot curve #1f77b4 a*x\na\n# 2\n"));

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptFiles,
    ::testing::Values(
        ScriptCase{"shebang line is a blank input", {"-f", shebang}, "", "2\n8\n", "", 0},
        ScriptCase{"a byte-order mark before the first line is skipped", {"-f", withMark}, "", "2\n", "", 0},
        ScriptCase{"comment lines show nothing and still count", {"-f", withComments}, "", "3\n",
                   "near line 4: Value Error\nnear line 5: Variable \"y\" is undefined\n", 1},
        ScriptCase{"comments show nothing even when nothing can be shown", {"-f", printRebound}, "", "",
                   "Cannot show the result: \"print\" is not a function\n"
                   "Cannot show the result: \"print\" is not a function\n", 1},
        ScriptCase{"piped standard input has no comments", {}, "# 1\n", "", "near line 1: Value Error\n", 1},
        ScriptCase{"files and expressions in order",
                   {"--file", shebang, "x + 1", "-f", second},
                   "",
                   "2\n8\n3\n20\n21\n",
                   "",
                   0},
        ScriptCase{"dash is standard input", {"-f", "-", "7"}, "4*4\n", "16\n7\n", "", 0},
        ScriptCase{"missing file: nothing runs",
                   {"1", "-f", "/nonexistent/brantel.calc"},
                   "",
                   "",
                   "brantel-calc-cli: cannot read /nonexistent/brantel.calc: No such file or directory\n",
                   2},
        ScriptCase{"-i goes on with standard input", {"-f", shebang, "-i"}, "x + 1\n", "2\n8\n3\n", "", 0},
        ScriptCase{"-f without a file", {"-f"}, "", "", "brantel-calc-cli: option '-f' needs a file name\n"
                   "Try 'brantel-calc-cli --help' for more information.\n", 2}));

TEST(CliArguments, HelpVersionAndUsageErrors) {
  const Result help = runProgram(program, {"--help"}, "");
  EXPECT_NE(help.out.find("Usage: brantel-calc-cli"), std::string::npos);
  for (const char* option : {"--file", "-i", "-q", "--version", "--help", "brantel-calc-cli(1)"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.status, 0);
  const Result version = runProgram(program, {"--version"}, "");
  EXPECT_EQ(version.out.rfind("brantel-calc-cli ", 0), 0u);
  EXPECT_EQ(version.status, 0);
  const Result unknown = runProgram(program, {"--frobnicate"}, "");
  EXPECT_NE(unknown.err.find("unknown option '--frobnicate'"), std::string::npos);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.status, 2);
}

#ifndef _WIN32
// The master side of a pseudo-terminal, read until expected text appears.
struct Terminal {
  int master = -1;
  std::string seen;
  std::size_t matched = 0;  // where the next search starts

  bool waitFor(const std::string& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    for (;;) {
      if (const std::size_t at = seen.find(wanted, matched); at != std::string::npos) {
        matched = at + wanted.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Types once the line editor has the terminal in raw mode: it prints its
  // prompt a moment before, and keys typed in between would reach the
  // terminal's own line discipline. (On Linux the master side reports the
  // terminal's modes.)
  bool type(const std::string& keys) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    termios modes{};
    while (tcgetattr(master, &modes) == 0 && (modes.c_lflag & ICANON) != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      usleep(1000);
    }
    return write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }
};

// The program in a pseudo-terminal, with extra environment variables.
struct Interactive {
  pid_t pid = -1;
  Terminal terminal;

  explicit Interactive(const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    pid = forkpty(&terminal.master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      // No core file from a test that ends the program with SIGQUIT.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      setenv("TERM", "dumb", 1);
      setenv("NO_COLOR", "1", 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  Interactive(const Interactive&) = delete;
  Interactive& operator=(const Interactive&) = delete;

  // Types a line once the prompt is there and waits for what it shows.
  bool enter(const std::string& keys, const std::string& shown) {
    return terminal.waitFor(">> ") && terminal.type(keys) && terminal.waitFor(shown);
  }

  // Ends the session with Control-D; the exit status, or -1.
  int finish() {
    if (!terminal.waitFor(">> ") || !terminal.type("\x04")) return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      char drain[256];
      pollfd fd{terminal.master, POLLIN, 0};
      if (poll(&fd, 1, 50) > 0 && read(terminal.master, drain, sizeof drain) <= 0) {
        // The child closed its side; keep waiting for it to exit.
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
    }
    close(terminal.master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

const std::vector<std::pair<std::string, std::string>> utf8 = {{"LC_ALL", "C.UTF-8"}};

TEST(CliInteractive, TypedUnicodeIsWhatIsEvaluated) {
  Interactive session({"-q"}, utf8);
  ASSERT_TRUE(session.enter("2\xc3\x97" "3\r", "6\r\n")) << session.terminal.seen;
  ASSERT_TRUE(session.enter("5\xe2\x88\x92" "2\r", "3\r\n")) << session.terminal.seen;
  ASSERT_TRUE(session.enter("\xcf\x80*2\r", "6.28318530717959\r\n")) << session.terminal.seen;
  ASSERT_TRUE(session.enter("\xc3\xa9 = 1\r", "near line 4: Value Error")) << session.terminal.seen;
  EXPECT_NE(session.terminal.seen.find("\xc3\xa9 = 1"), std::string::npos) << "the typed line keeps its letter";
  EXPECT_EQ(session.finish(), 1);
}

TEST(CliInteractive, ControlCDiscardsTheLineAndKeepsTheSession) {
  Interactive session({"-q"}, utf8);
  ASSERT_TRUE(session.enter("x = 5\r", "5\r\n")) << session.terminal.seen;
  ASSERT_TRUE(session.enter("1+", "1+")) << session.terminal.seen;
  ASSERT_TRUE(session.terminal.type("\x03"));
  ASSERT_TRUE(session.enter("x * 2\r", "10\r\n")) << session.terminal.seen;
  EXPECT_EQ(session.finish(), 0);
}

TEST(CliInteractive, TabCompletesNamesAndMembers) {
  Interactive session({"-q"}, utf8);
  ASSERT_TRUE(session.enter("o = Object()\r", "Object() {nativa code}\r\n")) << session.terminal.seen;
  ASSERT_TRUE(session.enter("o.alpha = 3\r", "3\r\n")) << session.terminal.seen;
  ASSERT_TRUE(session.enter("o.al\t", "o.alpha")) << session.terminal.seen;
  ASSERT_TRUE(session.terminal.type(" + sq\t"));
  ASSERT_TRUE(session.terminal.waitFor("sqrt")) << session.terminal.seen;
  ASSERT_TRUE(session.terminal.type("(16)\r"));
  ASSERT_TRUE(session.terminal.waitFor("7\r\n")) << session.terminal.seen;
  EXPECT_EQ(session.finish(), 0);
}

TEST(CliInteractive, ExpressionResultsComeBeforeTheBanner) {
  Interactive session({"-i", "2+3"}, utf8);
  ASSERT_TRUE(session.terminal.waitFor("5\r\nbrantel-calc-cli " BRANTEL_VERSION " - Ctrl-D quits")) << session.terminal.seen;
  ASSERT_TRUE(session.enter("7*6\r", "42\r\n")) << session.terminal.seen;
  EXPECT_EQ(session.finish(), 0);
}

TEST(CliInteractive, BannerUnlessQuiet) {
  Interactive loud({}, utf8);
  ASSERT_TRUE(loud.terminal.waitFor("brantel-calc-cli " BRANTEL_VERSION " - Ctrl-D quits")) << loud.terminal.seen;
  EXPECT_EQ(loud.finish(), 0);
  Interactive quiet({"-q"}, utf8);
  EXPECT_EQ(quiet.finish(), 0);
  EXPECT_EQ(quiet.terminal.seen.find("Ctrl-D quits"), std::string::npos);
}

TEST(CliInteractive, HistoryIsKeptBetweenSessions) {
  const std::string state = ::testing::TempDir() + "brantel-cli-state-" + std::to_string(getpid());
  std::system(("rm -rf '" + state + "'").c_str());
  {
    Interactive first({"-q"}, {{"LC_ALL", "C.UTF-8"}, {"XDG_STATE_HOME", state}});
    ASSERT_TRUE(first.enter("6*7\r", "42\r\n")) << first.terminal.seen;
    EXPECT_EQ(first.finish(), 0);
  }
  FILE* file = std::fopen((state + "/brantel-calc/history").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  Interactive second({"-q"}, {{"LC_ALL", "C.UTF-8"}, {"XDG_STATE_HOME", state}});
  ASSERT_TRUE(second.enter("\x1b[A\r", "42\r\n")) << second.terminal.seen;
  EXPECT_EQ(second.finish(), 0);
}

TEST(CliInteractive, AnUnwritableHistoryNeverStopsTheProgram) {
  // A file where the history's folder should be.
  const std::string blocker = writeFile("blocker", "not a folder");
  Interactive session({"-q"}, {{"LC_ALL", "C.UTF-8"}, {"XDG_STATE_HOME", blocker}});
  ASSERT_TRUE(session.enter("1+1\r", "2\r\n")) << session.terminal.seen;
  ASSERT_TRUE(session.enter("\x1b[A\r", "2\r\n")) << session.terminal.seen;
  EXPECT_EQ(session.finish(), 0);
}

// A Control-D typed as soon as the prompt shows, before the line editor
// has switched the terminal to raw mode, still ends the session.
TEST(CliInteractive, ControlDRightAfterThePromptEnds) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    Interactive session({"-q"}, utf8);
    ASSERT_TRUE(session.terminal.waitFor(">> ")) << session.terminal.seen;
    ASSERT_EQ(write(session.terminal.master, "\x04", 1), 1);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(session.pid, &status, WNOHANG) == 0) {
      char drain[256];
      pollfd fd{session.terminal.master, POLLIN, 0};
      if (poll(&fd, 1, 20) > 0 && read(session.terminal.master, drain, sizeof drain) <= 0) {
        // The child closed its side; keep waiting for it to exit.
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(session.pid, SIGKILL);
        waitpid(session.pid, &status, 0);
        FAIL() << "attempt " << attempt << ": Control-D was lost: " << session.terminal.seen;
      }
    }
    close(session.terminal.master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// Ended by a signal at the prompt, the program leaves the terminal as it
// found it: reading whole lines, with echo.
TEST(CliInteractive, EndingSignalsLeaveTheTerminalAsFound) {
  for (const int signal : {SIGTERM, SIGQUIT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Interactive session({"-q"}, utf8);
    ASSERT_TRUE(session.enter("1+1\r", "2\r\n")) << session.terminal.seen;
    ASSERT_TRUE(session.terminal.waitFor(">> ")) << session.terminal.seen;
    ASSERT_TRUE(session.terminal.type("7*6"));
    termios modes{};
    ASSERT_EQ(tcgetattr(session.terminal.master, &modes), 0);
    ASSERT_EQ(modes.c_lflag & ICANON, 0u) << "the line editor reads in raw mode";
    kill(session.pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(session.pid, &status, 0), session.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    ASSERT_EQ(tcgetattr(session.terminal.master, &modes), 0);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    close(session.terminal.master);
  }
}

TEST(CliInteractive, PromptsEditsAndEndsOnControlD) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("TERM", "dumb", 1);
    setenv("NO_COLOR", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Terminal terminal;
  terminal.master = master;
  ASSERT_TRUE(terminal.waitFor(">> ")) << terminal.seen;
  // Type 1+3, erase the 3 with backspace, finish with 2.
  ASSERT_TRUE(terminal.type("1+3\x7f" "2\r"));
  ASSERT_TRUE(terminal.waitFor("3\r\n")) << terminal.seen;
  ASSERT_TRUE(terminal.waitFor(">> ")) << terminal.seen;
  ASSERT_TRUE(terminal.type("x\r"));
  ASSERT_TRUE(terminal.waitFor("Variable \"x\" is undefined")) << terminal.seen;
  ASSERT_TRUE(terminal.waitFor(">> ")) << terminal.seen;
  ASSERT_TRUE(terminal.type("\x04"));
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    char drain[256];
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 50) > 0 && read(master, drain, sizeof drain) <= 0) {
      // The child closed its side; keep waiting for it to exit.
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      FAIL() << "did not end on Control-D: " << terminal.seen;
    }
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the input x failed
}

#else
TEST(CliInteractive, NeedsAPseudoTerminal) { GTEST_SKIP() << "the interactive tests drive a POSIX pseudo-terminal"; }
#endif

}  // namespace
}  // namespace cli
