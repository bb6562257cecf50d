// SPDX-License-Identifier: MIT
#include "cli/terminal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frontend/completion.h"
#include "script/runtime/format.h"
#include "script/scanner/chars.h"
#include "script/scanner/encoding.h"

namespace cli {

Terminal::Terminal(Output& out, Output& err, Options options)
    : out_(out), err_(err), options_(options) {
  interpreter_.setQuitHandler([this] { quit_ = true; });
}

// What the engine runs: in UTF-8, the source that the window makes of the
// same text.
std::string Terminal::toSource(std::string_view line) const {
  if (options_.latin1Text) return std::string(line);
  return script::toSource(line);
}

std::string Terminal::toTerminal(std::string_view latin1) const {
  return options_.latin1Text ? std::string(latin1) : script::latin1ToUtf8(latin1);
}

namespace {

// Eight bytes at a time: lines and results are short, and most of them are
// plain ASCII. Past eight bytes, the last eight are read once more instead
// of byte by byte.
bool isAscii(std::string_view text) {
  const auto word = [&](std::size_t at) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data() + at, 8);
    return bytes;
  };
  constexpr std::uint64_t highBits = 0x8080808080808080ULL;
  const std::size_t size = text.size();
  if (size < 8) {
    unsigned seen = 0;
    for (const char c : text) seen |= static_cast<unsigned char>(c);
    return seen < 0x80;
  }
  std::uint64_t seen = word(size - 8);
  for (std::size_t i = 0; i + 8 <= size; i += 8) seen |= word(i);
  return (seen & highBits) == 0;
}

}  // namespace

void Terminal::feed(std::string_view line) {
  const bool ascii = isAscii(line);
  // Plain ASCII, by far the most common input, is the same in every
  // encoding and runs as it is.
  std::string source;
  if (!ascii) source = toSource(line);
  const std::string_view run = ascii ? line : std::string_view(source);
  // Blank as it runs: a lone no-break space is a blank too.
  const bool quiet = std::all_of(run.begin(), run.end(), script::isBlank);
  const script::Outcome outcome = script::evaluateLine(interpreter_, run);
  if (!outcome.failed) {
    if (quiet || quit_) return;
    if (outcome.number) {
      // Made straight in the output buffer, with room for its longest form;
      // a number's text is always ASCII.
      char* const end = script::writeNumber(*outcome.number, out_.room(script::numberRoom + 1));
      *end = '\n';
      out_.commit(end + 1);
    } else if (isAscii(outcome.text)) {
      out_.write(outcome.text);
      out_.put('\n');
    } else {
      out_ << toTerminal(outcome.text) << '\n';
    }
    return;
  }
  failed_ = true;
  // The terminal ends every message with a line feed of its own.
  std::string_view text = outcome.text;
  if (text.ends_with('\n')) text.remove_suffix(1);
  // Results may sit in the output buffer; writing them first keeps the
  // order exact when both streams go to one place.
  out_.flush();
  if (options_.colorErrors) err_ << "\x1b[31m";
  err_ << toTerminal(text);
  if (options_.colorErrors) err_ << "\x1b[0m";
  err_ << '\n';
  err_.flush();
}

void Terminal::skipComment() {
  interpreter_.runLine({});
  interpreter_.clearError();
}

std::vector<std::string> Terminal::completions(std::string_view word) {
  const std::size_t dot = word.rfind('.');
  if (dot == std::string_view::npos) {
    // A number is no name to complete.
    if (word.empty() || (word[0] >= '0' && word[0] <= '9')) return {};
    return frontend::completionsOf(interpreter_, {}, word);
  }
  // The whole word is what the line editor replaces: each member comes
  // with the chain before it.
  std::vector<std::string> found = frontend::completionsOf(interpreter_, word.substr(0, dot), word.substr(dot + 1));
  for (std::string& name : found) name.insert(0, word.substr(0, dot + 1));
  return found;
}

}  // namespace cli
