// SPDX-License-Identifier: MIT
// The session file: a session kept as a script that the terminal companion
// runs and a person reads as a transcript, written and read by one rule for
// every front end. The first line makes it runnable; then every input on a
// line of its own, each followed by what was shown for it on a line that
// starts with "# ". Text is UTF-8.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {
class Transcript;
}

namespace frontend::sessionfile {

// The file name extension, without its dot, and the first line.
inline constexpr char extension[] = "calc";
inline constexpr char firstLine[] = "#!/usr/bin/env -S brantel-calc-cli -f";

// Adds an input and what was shown for it to the file's text, each on a
// line of its own. An input that is empty or starts with "#" or a blank is
// written with one blank in front, so that it reads back as it was.
void appendEntry(std::string& text, std::string_view input, std::string_view output);

// The text of a whole file that holds the transcript, and what a file
// that holds its entries before `first` grows by to hold the rest: the
// skipped entries left out, the notes too.
std::string fileText(const Transcript& transcript);
std::string entriesText(const Transcript& transcript, std::size_t first = 0);

// One input read from a file, with the output recorded after it, if any.
struct Recorded {
  std::string input;
  std::optional<std::string> output;
};

// A plot kept with its session: the free variable, the range (each end as
// typed, "-2*pi" as well as a number) and the curves, each an expression
// with its colour ("#rrggbb", or empty for the next free one). Texts are
// UTF-8, as typed.
struct Plot {
  struct Curve {
    std::string expression;
    std::string color = {};
    bool operator==(const Curve&) const = default;
  };
  std::string variable = "x";
  std::string from = "-10";
  std::string to = "10";
  std::vector<Curve> curves = {{"sin(x)"}};
  bool operator==(const Plot&) const = default;
};

// The plot as lines of a session file: comments to whoever runs the file,
// one line each for the variable, the ends of the range and every curve.
// A line break typed into a field is written as a blank.
std::string plotText(const Plot& plot);
// The plot written last in a file's text, if any.
std::optional<Plot> plotIn(std::string_view text);

// What a session file holds, told without reading in every input.
struct Summary {
  std::size_t inputs = 0;
  std::string first;
  std::string last;
};
Summary summarize(std::string_view text);

// The largest file opened as a session, and the most inputs it may hold:
// replaying more would keep the program busy for minutes. Logs of the
// program's own sessions are read whatever their size.
inline constexpr std::size_t largestFile = std::size_t{16} << 20;
inline constexpr std::size_t mostInputs = 100'000;

// A file's bytes read as a session: its inputs and its plot, or why it
// cannot be opened ("budget.calc is not UTF-8 text."), `name` being the
// file's name. A file must be UTF-8 text without NUL bytes (a byte order
// mark is skipped); unless `whole`, within the limits above.
struct Opened {
  std::vector<Recorded> inputs;
  std::optional<Plot> plot;
  std::string refusal;
};
Opened open(std::string_view bytes, std::string_view name, bool whole = false);

// A log's text without a last line that has no line feed: such a line
// was torn by a write that failed part-way, and is no input.
inline std::string_view withoutTornLine(std::string_view text) { return text.substr(0, text.rfind('\n') + 1); }

// Reads a session file's text. The first line is skipped when it starts
// with "#!". A line that starts with "# " directly after an input is that
// input's recorded output; any other line that starts with "#" is a
// comment, and an empty line is spacing. Every other line is an input,
// taken without its first character when that is a blank. Line ends may
// be LF, CR LF or a lone CR. Reading stops after `most` inputs.
std::vector<Recorded> parse(std::string_view text, std::size_t most = std::numeric_limits<std::size_t>::max());

}  // namespace frontend::sessionfile
