// SPDX-License-Identifier: MIT
#include "frontend/sessionfile.h"

#include <algorithm>

#include "frontend/transcript.h"

namespace frontend::sessionfile {
namespace {

constexpr std::string_view outputMark = "# ";

}  // namespace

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
    if (!transcript[i].skipped) appendEntry(text, transcript[i].input, transcript[i].output);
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
  bool afterInput = false;
  for (std::size_t i = 0; !text.empty() && inputs.size() < most; ++i) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (i == 0 && line.starts_with("#!")) continue;
    const bool output = afterInput && line.starts_with(outputMark);
    afterInput = false;
    if (output) {
      inputs.back().output = std::string(line.substr(outputMark.size()));
    } else if (!line.empty() && line.front() != '#') {
      if (line.front() == ' ') line.remove_prefix(1);
      inputs.push_back({std::string(line), std::nullopt});
      afterInput = true;
    }
  }
  return inputs;
}

}  // namespace frontend::sessionfile
