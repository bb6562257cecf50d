// SPDX-License-Identifier: MIT
// Reading inputs: script files and pipes in blocks, line by line, and lines
// typed at a terminal where there is no line editor.
#pragma once

#include <cstddef>
#include <string>

namespace cli {

class Terminal;
struct Streams;

// A line longer than this without a line feed is refused rather than held
// in memory until the machine runs out.
constexpr std::size_t maxLineBytes = std::size_t{256} << 20;

enum class ReadOutcome { Continue, Quit, Failed };

// Reads a file descriptor in blocks and feeds it line by line; a last line
// without a line feed is an input too. Output is flushed before each read
// that may wait, so that a program talking to us through pipes sees every
// answer before it sends the next line. With `script` set, or when the
// first line starts with "#!" (a saved session piped in), a line starting
// with "#" (a comment, or the "#!" line that makes a script runnable) counts
// as a line and shows nothing, so that line numbers still match the file's.
// A UTF-8 byte-order mark at the very start, as some Windows editors write,
// is not part of the first line.
// A failure is reported here; the program then ends with troubleStatus.
ReadOutcome feedLines(int fd, bool script, Terminal& terminal, Streams& streams);

// One line typed at the terminal, without its line end, as UTF-8; false at
// the end of input (Ctrl-D, or on Windows Ctrl-Z then Enter). `pending`
// keeps what a read brought past the line, as a paste of several lines
// does.
bool readTerminalLine(std::string& line, std::string& pending);

}  // namespace cli
