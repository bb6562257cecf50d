// SPDX-License-Identifier: MIT
#include "cli/streams.h"

#include <cstdlib>

#include "cli/terminal.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <langinfo.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

#ifdef _WIN32
// Colour needs the console to understand escape sequences; older consoles
// do not, and then errors stay plain.
bool enableEscapes(int fd) {
  // An fd without an open file gives an invalid handle, on which GetConsoleMode fails, so the
  // answer is then false.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  // The flag is added to the mode just read, so the console's other settings stay as they were.
  return GetConsoleMode(handle, &mode) != 0 && SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
#else
bool enableEscapes(int) { return true; }
#endif

}  // namespace

#ifdef _WIN32
bool isTerminal(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}
#else
bool isTerminal(int fd) { return isatty(fd) != 0; }
#endif

bool wantColor() {
  const char* noColor = std::getenv("NO_COLOR");
  // enableEscapes comes last because on Windows it changes the console's mode, which is left alone
  // when colour is ruled out already. An empty NO_COLOR counts as not set.
  return isTerminal(1) && isTerminal(2) && (noColor == nullptr || *noColor == '\0') && enableEscapes(1) &&
         enableEscapes(2);
}

bool utf8Terminal() {
#ifdef _WIN32
  return true;
#else
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
#endif
}

int finish(Terminal& terminal, Streams& streams) {
  // Flushed before the check, since a write error may show up only when the buffer is written out.
  // A failed write outranks the session's own status: 2 instead of 0 or 1.
  terminal.flush();
  return streams.outputFailed() ? troubleStatus : terminal.exitStatus();
}

}  // namespace cli
