// SPDX-License-Identifier: MIT
#include "frontend/sessionfile.h"

#include <algorithm>
#include <limits>

#include "frontend/transcript.h"
#include "script/scanner/encoding.h"

namespace frontend::sessionfile {
namespace {

constexpr std::string_view outputMark = "# ";

// The plot's lines, each after this mark and its key.
constexpr std::string_view plotMark = "#plot ";
constexpr std::string_view variableKey = "variable ";
constexpr std::string_view fromKey = "from ";
constexpr std::string_view toKey = "to ";
constexpr std::string_view curveKey = "curve ";

enum class Line { Input, Output, Comment };

// Goes through the text's lines by the rule parse() describes, calling
// `visit(kind, line)` for each line that is not spacing, the input without
// the blank that guards it; stops when `visit` returns false.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  bool afterInput = false;
  // A line ends at LF, CR LF or a lone CR (old Mac files). Each kind of end
  // is looked for again only once passed, so that a file with only one
  // kind is still read in one pass.
  constexpr std::size_t none = std::string_view::npos;
  std::size_t nextLf = text.find('\n');
  std::size_t nextCr = text.find('\r');
  for (std::size_t i = 0, at = 0; at < text.size(); ++i) {
    const std::size_t end = std::min({nextLf, nextCr, text.size()});
    std::string_view line = text.substr(at, end - at);
    at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    if (nextLf != none && nextLf < at) nextLf = text.find('\n', at);
    if (nextCr != none && nextCr < at) nextCr = text.find('\r', at);
    if (i == 0 && line.starts_with("#!")) continue;
    const bool output = afterInput && line.starts_with(outputMark);
    afterInput = false;
    bool goOn = true;
    if (output) {
      goOn = visit(Line::Output, line.substr(outputMark.size()));
    } else if (!line.empty() && line.front() == '#') {
      goOn = visit(Line::Comment, line);
    } else if (!line.empty()) {
      if (line.front() == ' ') line.remove_prefix(1);
      goOn = visit(Line::Input, line);
      afterInput = true;
    }
    if (!goOn) return;
  }
}

void appendField(std::string& text, std::string_view key, std::string_view value) {
  text += plotMark;
  text += key;
  for (const char c : value) text += c == '\n' || c == '\r' ? ' ' : c;
  text += '\n';
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "#rrggbb expression", or the expression alone.
Plot::Curve curveOf(std::string_view field) {
  constexpr std::size_t colorSize = 7;
  if (field.size() > colorSize && field.front() == '#' && field[colorSize] == ' ' &&
      std::all_of(field.begin() + 1, field.begin() + colorSize, isHexDigit)) {
    return {std::string(field.substr(colorSize + 1)), std::string(field.substr(0, colorSize))};
  }
  return {std::string(field)};
}

}  // namespace

std::string plotText(const Plot& plot) {
  std::string text;
  appendField(text, variableKey, plot.variable);
  appendField(text, fromKey, plot.from);
  appendField(text, toKey, plot.to);
  for (const Plot::Curve& curve : plot.curves) {
    appendField(text, curveKey, curve.color.empty() ? curve.expression : curve.color + ' ' + curve.expression);
  }
  return text;
}

// A plot starts with its variable; the lines after it fill it in.
std::optional<Plot> plotIn(std::string_view text) {
  std::optional<Plot> last;
  std::optional<Plot> reading;
  forEachLine(text, [&](Line kind, std::string_view line) {
    if (kind != Line::Comment || !line.starts_with(plotMark)) {
      if (reading) last = std::move(reading);
      reading.reset();
      return true;
    }
    line.remove_prefix(plotMark.size());
    if (line.starts_with(variableKey)) {
      if (reading) last = std::move(reading);
      reading = Plot{};
      reading->variable = line.substr(variableKey.size());
      reading->curves.clear();
    } else if (!reading) {
      // Part of a plot whose start is missing.
    } else if (line.starts_with(fromKey)) {
      reading->from = line.substr(fromKey.size());
    } else if (line.starts_with(toKey)) {
      reading->to = line.substr(toKey.size());
    } else if (line.starts_with(curveKey)) {
      reading->curves.push_back(curveOf(line.substr(curveKey.size())));
    }
    return true;
  });
  return reading ? std::move(reading) : std::move(last);
}

Summary summarize(std::string_view text) {
  Summary summary;
  std::string_view last;
  forEachLine(text, [&](Line kind, std::string_view line) {
    if (kind != Line::Input) return true;
    if (summary.inputs++ == 0) summary.first = line;
    last = line;
    return true;
  });
  summary.last = last;
  return summary;
}

void appendEntry(std::string& text, std::string_view input, std::string_view output) {
  // An empty line is spacing and a line that starts with "#" a comment,
  // and one blank is taken off every line that starts with one.
  if (input.empty() || input.front() == '#' || input.front() == ' ') text += ' ';
  text += input;
  text += '\n';
  text += outputMark;
  text += output;
  text += '\n';
}

std::string fileText(const Transcript& transcript) {
  return std::string(firstLine) + '\n' + entriesText(transcript);
}

std::string entriesText(const Transcript& transcript, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < transcript.size(); ++i) {
    if (!transcript[i].skipped) appendEntry(text, transcript.kept(i), transcript[i].output);
  }
  return text;
}

std::vector<Recorded> parse(std::string_view text, std::size_t most) {
  std::vector<Recorded> inputs;
  // About one input in every two lines, as a session writes them; a file
  // of blank lines gets no more room than a million inputs take.
  constexpr std::size_t mostReserved = std::size_t{1} << 20;
  const auto lines = std::size_t(std::count(text.begin(), text.end(), '\n'));
  inputs.reserve(std::min({most, lines / 2 + 1, mostReserved}));
  forEachLine(text, [&](Line kind, std::string_view line) {
    if (kind == Line::Output) {
      inputs.back().output = std::string(line);
    } else if (kind == Line::Input) {
      if (inputs.size() == most) return false;
      inputs.push_back({std::string(line), std::nullopt});
    }
    return true;
  });
  return inputs;
}

Opened open(std::string_view bytes, std::string_view name, bool whole) {
  Opened opened;
  const std::string file(name);
  if (!whole && bytes.size() > largestFile) {
    opened.refusal = file + " is too large to open as a session (more than " + std::to_string(largestFile >> 20) + " MB).";
    return opened;
  }
  if (bytes.find('\0') != std::string_view::npos) {
    opened.refusal = file + " is not a text file.";
    return opened;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!script::isUtf8(bytes)) {
    opened.refusal = file + " is not UTF-8 text.";
    return opened;
  }
  opened.inputs = parse(bytes, whole ? std::numeric_limits<std::size_t>::max() : mostInputs + 1);
  if (!whole && opened.inputs.size() > mostInputs) {
    opened.inputs.clear();
    opened.refusal = file + " holds more than " + std::to_string(mostInputs) + " inputs, too many to open as a session.";
    return opened;
  }
  opened.plot = plotIn(bytes);
  return opened;
}

}  // namespace frontend::sessionfile
