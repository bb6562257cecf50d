// SPDX-License-Identifier: MIT
#include "cli/input.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/terminal.h"
#include "cli/streams.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// Turns raw input into lines in two separate ways. `feedLines` reads a descriptor in 64 KiB
// blocks, cuts them at line feeds and hands each line to the terminal until the input ends, the
// terminal asks to quit or something fails. `readTerminalLine` returns one typed line a call;
// outside Windows it leaves what it read past that line in `pending`, so the caller must pass the
// same string each time.
#define BRANTEL_READ _read
#else
#include <unistd.h>
#define BRANTEL_READ read
#endif

namespace cli {

ReadOutcome feedLines(int fd, bool script, Terminal& terminal, Streams& streams) {
  constexpr std::size_t blockSize = 1 << 16;
  const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
  // A line that ends inside the block it began in is fed from the block
  // itself; one that spans blocks is gathered in `line` first.
  std::string line;
  bool first = true;
  const auto feedLine = [&](std::string_view text) {
    // The mark goes before the "#!" test below, so a marked script is still recognised.
    if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // A saved session piped in reads as the script file it is.
    if (first && text.starts_with("#!")) script = true;
    first = false;
    if (script && text.starts_with('#')) {
      terminal.skipComment();
    } else {
      terminal.feed(text);
    }
    // For a line that spanned blocks, `text` views `line` itself, so this must wait until the
    // terminal has used it.
    line.clear();
  };
  for (;;) {
    terminal.flush();
    if (streams.outputFailed()) return ReadOutcome::Failed;
    const auto got = BRANTEL_READ(fd, block.get(), static_cast<unsigned>(blockSize));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      streams.fail("read error", errno);
      return ReadOutcome::Failed;
    }
    if (got == 0) break;
    const char* next = block.get();
    const char* const end = block.get() + got;
    while (next < end) {
      const auto* feed = static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
      const char* const stop = feed == nullptr ? end : feed;
      // `line` never exceeds the limit, because each append passes this test first, so the
      // subtraction cannot wrap. With 10 bytes of room left, a piece of 10 is taken and one of 11
      // refused.
      if (static_cast<std::size_t>(stop - next) > maxLineBytes - line.size()) {
        streams.fail("input line longer than 256 MiB", 0);
        return ReadOutcome::Failed;
      }
      if (feed == nullptr) {
        // The unfinished end of a block waits here: "1+" now and "2\n" in the next block are fed
        // as "1+2".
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
      // Tested after each line, so the lines left in the block are not run after a quit.
      if (terminal.quitRequested()) return ReadOutcome::Quit;
    }
  }
  if (!line.empty()) feedLine(line);
  return terminal.quitRequested() ? ReadOutcome::Quit : ReadOutcome::Continue;
}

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
    // A line longer than the buffer comes in several reads; only the line feed ends it.
    if (!wide.empty() && wide.back() == L'\n') break;
  }
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) wide.pop_back();
  if (!wide.empty() && wide.front() == 0x1A) return false;
  // This call only measures the UTF-8 length; the next one fills the string.
  line.assign(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr)),
              '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), line.data(), int(line.size()), nullptr, nullptr);
  return true;
#else
  line.clear();
  for (;;) {
    // Looked at before reading: a paste of "1\n2\n" gives "1" now and "2" at the next call,
    // without another read.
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

}  // namespace cli
